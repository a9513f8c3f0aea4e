#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QDateEdit;
class QMenu;
class QToolButton;

namespace qadrex {

class ClientDataSet;
class DataGrid;

/** Adds one item per plan name that sql returns (read into dataSet); a chosen item calls onChosen(name). */
void AddPlanItems(QMenu* menu, ClientDataSet& dataSet, const QString& sql,
                  const std::function<void(const QString&)>& onChosen);

/** The plan name an item of AddPlanItems stands for (its caption, without access-key escaping). */
QString PlanNameOf(const QAction* item);

/** A "列表打印" button whose menu is rebuilt by rebuild each time it opens. */
QToolButton* ListPrintButton(QWidget* parent, const std::function<void(QMenu*)>& rebuild);

/** The id of the forwarder the main window's picker names (its item data); none for 全部. */
std::optional<int> PickedForwarderId(const QComboBox* picker);

/** The message shown when the server refuses a search's statement. */
inline const QString kSearchRefused =
    QStringLiteral("查找失败:服务器不能按输入的文字查找,请修改查找内容后再试!");

/**
 * Fills dataSet with a search. A statement the server refuses is told in the program's words
 * (kSearchRefused, warning) instead of the server's; false then, and the dataset is as it was.
 */
bool RunSearch(ClientDataSet& dataSet, const QString& sql);

/**
 * A refresh tick of a main-window list shown in grid: the list query again (listQuery, with the
 * top bar as it is now; listSql remembers it) when the list is shown, else the search that filled
 * the grid's dataset. The title sort and the record with the same keyField value stay.
 */
void RefreshShownList(DataGrid& grid, const QString& keyField, QString& listSql,
                      const std::function<QString()>& listQuery);

/** A date picker without check box showing "yyyy-MM-dd". */
QDateEdit* PlainDatePicker(QWidget* parent);

/** First, previous, next and last over a dataset (looked up on each click, as rdm's may be replaced). */
class RecordNavigator : public QWidget {
    Q_OBJECT

public:
    RecordNavigator(std::function<ClientDataSet*()> dataSet, QWidget* parent = nullptr);

    void first();
    void prior();
    void next();
    void last();

private:
    ClientDataSet* openDataSet() const;

    std::function<ClientDataSet*()> m_dataSet;
};

} // namespace qadrex
