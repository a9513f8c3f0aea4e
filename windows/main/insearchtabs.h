#pragma once

#include <QString>
#include <QTabWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qadrex {

class DatePicker;

/** The eight warehouse-in search tabs below the 进仓 list; every search fills rdm.dy1. */
class TInSearchTabs : public QTabWidget {
    Q_OBJECT

public:
    explicit TInSearchTabs(QWidget* parent = nullptr);

    // 进仓编号
    DatePicker* dtp11;
    QLabel* Label23;
    DatePicker* dtp12;
    QComboBox* ComboBox4;
    QLineEdit* Edit1;
    QPushButton* btnNumberExact;
    QPushButton* btnNumberLike;
    // 货物名称
    DatePicker* dtp5;
    DatePicker* dtp6;
    QLineEdit* Edit2;
    QLineEdit* Edit6;
    QPushButton* btnGoods;
    // 送货单位
    DatePicker* dtp7;
    DatePicker* dtp8;
    QLineEdit* Edit3;
    QPushButton* btnDelivery;
    // 唛头
    QLineEdit* Edit4;
    QPushButton* btnMarksExact;
    QPushButton* btnMarksLike;
    // 数量
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Edit5;
    QPushButton* btnQuantity;
    // 合同号
    QLineEdit* Edit7;
    QPushButton* btnContractExact;
    QPushButton* btnContractLike;
    // 进仓备注
    QLineEdit* Edit8;
    QPushButton* btnRemarkExact;
    QPushButton* btnRemarkLike;
    // 货号
    QLineEdit* Edit21;
    QPushButton* btnArticleExact;
    QPushButton* btnArticleLike;

    /** Selects the first tab and sets it up as when shown. */
    void showFirstTab();
    /** Sets up a tab as each showing does (today's dates, cleared boxes, first list items). */
    void tabShown(int index);

    void searchInNumber(bool exact);
    void searchGoods();
    void searchDelivery();
    void searchMarks(bool exact);
    void searchQuantity();
    void searchContract(bool exact);
    void searchRemark(bool exact);
    void searchArticle(bool exact);

    /** The 进仓编号 status list changed: only the date label follows. */
    void ComboBox4Change();

private:
    QWidget* addSearchTab(const QString& title);
    /** Fills rdm.dy1 with a search when it has one. */
    static void run(const std::optional<QString>& sql);
};

} // namespace qadrex
