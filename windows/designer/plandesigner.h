#pragma once

#include "columnrules.h"
#include "designerdialog.h"
#include "designertabshost.h"
#include "fieldtree.h"
#include "reports/planrecords.h"
#include "reports/planstore.h"
#include "reports/reportquery.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace qadrex {

class AttachmentTab;
class ClientDataSet;
class ColumnListModel;
class CustomSettingsTab;
class GeneralTab;
class MacroTab;
class PageTab;

/** What a plan holds besides its columns and header, kept by the designer between load and save. */
struct PlanExtras {
    /** pp2macro rows of the plan key (plan mode). */
    QList<PlanMacro> macros;
    /** pp4att rows of the plan key. */
    QList<PlanAttachment> attachments;
    /** pp2hz and pp2string lines, written again by every save of an ordinary plan. */
    QList<SummaryExpression> expressions;
    QList<FixedLine> fixedLines;
};

/**
 * The print-plan designer "报表设计": the plans of a report category (plan mode) or the attachment
 * plans of one plan (attachment mode), loaded, changed and saved through the plan store. The tabs
 * "自定义设置", "Excel宏语句" and "附属表设置" and the buttons for import, export and the check
 * are placed here for the pages that fill them; they reach the plan through the accessors below.
 */
class PlanDesigner : public DesignerDialog, public DesignerTabsHost {
    Q_OBJECT

public:
    enum class Mode { Plan, Attachment };

    /** Works through the caller's datasets (not owned) on plans of planKind (2 in attachment mode). */
    PlanDesigner(ClientDataSet& workSet, ClientDataSet& planSet, Mode mode, int planKind,
                 QWidget* parent = nullptr);
    ~PlanDesigner() override;

    // --- opening ---------------------------------------------------------------------------------
    /** Plan mode: lists the categories and plans, selects category and plan and loads the plan. */
    void openPlans(const QString& category, const QString& planName);
    /**
     * Attachment mode: lists the attachments of the plan planName of the category (a plan of
     * parentKind) and loads the first. False, after telling the user, when the plan has none.
     */
    bool openAttachments(const QString& category, const QString& planName, int parentKind);

    // --- operations of the window ------------------------------------------------------------------
    /** Refills the plan list of the shown category and selects name (none when it is not listed). */
    void FillPlanNames(const QString& name);
    /** Shows the plan name of category: its columns, header, field tree and extras. */
    void LoadPlan(const QString& category, const QString& name);
    /** "新增(&N)": asks for a name that is free and shows the new, empty plan under it. */
    void NewPlan();
    /** "修改(&S)": checks the plan and writes it; false when nothing was written. */
    bool SavePlan();
    /** "改名保存": gives the plan a new name and saves it under that name. */
    void RenamePlan();
    /** "删除(&D)": deletes the plan after asking and shows the first remaining one. */
    void DeletePlan();
    /** "排序": the sort dialog over the sortable columns. */
    void SortPlan();
    /** "附属表": the designer of the shown plan's attachment plans. */
    void OpenAttachmentDesigner();
    /** "导出(&E)": writes the plan as shown, unsaved changes included, into a plan file. */
    void ExportPlan();
    /** "导入(&I)": stores the plan of a plan file in the shown category and shows it. */
    void ImportPlan();
    /** "校验(&H)": whether the database accepts the report query of the plan as last saved. */
    void CheckPlan();

    // --- state for the tabs and buttons of the plan -----------------------------------------------
    Mode mode() const { return m_mode; }
    int planKind() const { return m_store.planKind(); }
    /** pp2id of the shown plan; 0 before its first save. Attachment rows and macros hang on it. */
    int planKey() const override { return m_planKey; }
    /** pp2id of the parent plan (attachment mode); 0 in plan mode. */
    int parentKey() const { return m_parentKey; }
    QString category() const override;
    QString planName() const;
    PlanStore& store() override { return m_store; }
    /** The datasets and plan kind a report query of the shown plan is built with. */
    ReportContext reportContext() const;
    ColumnListModel& columnModel() const;
    PlanExtras& extras() { return m_extras; }
    const SortOrder& sortOrder() const { return m_sort; }
    /** The plan as a save would write it now (identity, columns, header, extras). */
    PrintPlan planToSave();

    QLabel* categoryLabel = nullptr;
    QComboBox* categoryList = nullptr;
    QLabel* planLabel = nullptr;
    QComboBox* planList = nullptr;
    QTabWidget* tabs = nullptr;
    GeneralTab* generalTab = nullptr;
    PageTab* pageTab = nullptr;
    /** The pages "自定义设置", "Excel宏语句" and "附属表设置", empty until their tabs fill them. */
    QWidget* customSettingsPage = nullptr;
    QWidget* macroPage = nullptr;
    QWidget* attachmentPage = nullptr;
    CustomSettingsTab* customSettingsTab = nullptr;
    MacroTab* macroTab = nullptr;
    AttachmentTab* attachmentTab = nullptr;
    QPlainTextEdit* ownSqlMemo = nullptr;
    QPushButton* attachmentButton = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* importButton = nullptr;
    QPushButton* checkButton = nullptr;
    QPushButton* refreshButton = nullptr;
    QPushButton* newButton = nullptr;
    QPushButton* renameButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* closeButton = nullptr;

Q_SIGNALS:
    /** A plan (or the empty selection) was loaded; the tabs show extras() anew. */
    void planLoaded();
    /** A save or an export is about to read extras(); the tabs write their lines into it. */
    void aboutToSave();

protected:
    bool entersMoveOn(const QWidget* focused) const override;

private:
    void build();
    void buildPlanTabs();
    void showPlanTabs();
    void takePlanTabs();
    QWidget* buildTopBar();
    QWidget* buildBottomBar();
    void switchToAttachmentMode();
    void categoryChosen();
    void planChosen();
    void reload();
    void showHeader(const PlanHeader& header);
    FieldTreeData readFieldTree(const QString& category, const QString& name, const QString& viewText);
    bool marginsAreNumbers();
    PlanHeader headerToSave(const QList<PlanColumn>& columns);
    void selectPlanName(const QString& name);

    ClientDataSet& m_work;
    ClientDataSet& m_plan;
    Mode m_mode;
    PlanStore m_store;
    int m_planKey = 0;
    int m_parentKey = 0;
    SortOrder m_sort;
    PlanExtras m_extras;
};

} // namespace qadrex
