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
class InSearchTabs : public QTabWidget {
    Q_OBJECT

public:
    explicit InSearchTabs(QWidget* parent = nullptr);

    // 进仓编号
    DatePicker* numberFromDate;
    QLabel* numberDateLabel;
    DatePicker* numberToDate;
    QComboBox* numberStatusPicker;
    QLineEdit* numberEdit;
    QPushButton* btnNumberExact;
    QPushButton* btnNumberLike;
    // 货物名称
    DatePicker* goodsFromDate;
    DatePicker* goodsToDate;
    QLineEdit* goodsEdit;
    QLineEdit* goodsArticleEdit;
    QPushButton* btnGoods;
    // 送货单位
    DatePicker* deliveryFromDate;
    DatePicker* deliveryToDate;
    QLineEdit* deliveryEdit;
    QPushButton* btnDelivery;
    // 唛头
    QLineEdit* marksEdit;
    QPushButton* btnMarksExact;
    QPushButton* btnMarksLike;
    // 数量
    QComboBox* quantityFieldPicker;
    QComboBox* comparisonPicker;
    QLineEdit* quantityEdit;
    QPushButton* btnQuantity;
    // 合同号
    QLineEdit* contractEdit;
    QPushButton* btnContractExact;
    QPushButton* btnContractLike;
    // 进仓备注
    QLineEdit* remarkEdit;
    QPushButton* btnRemarkExact;
    QPushButton* btnRemarkLike;
    // 货号
    QLineEdit* articleEdit;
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
    void numberStatusChanged();

private:
    QWidget* addSearchTab(const QString& title);
    /** Fills rdm.dy1 with a search when it has one. */
    static void run(const std::optional<QString>& sql);
};

} // namespace qadrex
