#include "designerfixture.h"

#include "core/system.h"
#include "server/rdm.h"
#include "windows/designer/generaltab.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTreeWidgetItem>

namespace qadrex::testing {

namespace {

const char* iconName(Dialogs::Icon icon) {
    switch (icon) {
    case Dialogs::Icon::Information:
        return "information";
    case Dialogs::Icon::Warning:
        return "warning";
    case Dialogs::Icon::Error:
        return "error";
    case Dialogs::Icon::Question:
        return "question";
    case Dialogs::Icon::None:
        break;
    }
    return "none";
}

const char* buttonsName(Dialogs::Buttons buttons) {
    switch (buttons) {
    case Dialogs::Buttons::OkCancel:
        return "okcancel";
    case Dialogs::Buttons::YesNo:
        return "yesno";
    case Dialogs::Buttons::YesNoCancel:
        return "yesnocancel";
    case Dialogs::Buttons::Ok:
        break;
    }
    return "ok";
}

} // namespace

void DesignerTest::connect(bool superTcp) {
    ConnectClient(superTcp);
}

void DesignerTest::TearDown() {
    DisconnectClient();
}

std::unique_ptr<PlanDesigner> DesignerTest::openDesigner(const QString& category, const QString& plan) {
    auto designer = std::make_unique<PlanDesigner>(rdm()->dt1, rdm()->dt2, PlanDesigner::Mode::Plan, 0);
    designer->openPlans(category, plan);
    designer->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(designer.get()));
    return designer;
}

QString DesignerTest::uniqueName(const char* name) const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromUtf8(name) + u'-' + QString::fromLatin1(info->name()).replace(u'/', u'_');
}

QTreeWidgetItem* DesignerTest::node(PlanDesigner& designer, int rootIndex, const QString& caption) {
    QTreeWidgetItem* root = designer.generalTab->fieldTree->topLevelItem(rootIndex);
    if (root == nullptr || caption.isEmpty())
        return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == caption)
            return root->child(i);
    return nullptr;
}

QStringList DesignerTest::children(PlanDesigner& designer, int rootIndex) {
    QStringList captions;
    if (QTreeWidgetItem* root = designer.generalTab->fieldTree->topLevelItem(rootIndex))
        for (int i = 0; i < root->childCount(); ++i)
            captions << root->child(i)->text(0);
    return captions;
}

QStringList DesignerTest::rows(const QString& sql) {
    return QueryRows(sql);
}

QStringList DesignerTest::messages() const {
    QStringList out;
    for (const DialogCall& call : m_dialogs.calls())
        if (call.kind == DialogCall::Kind::Message)
            out << call.caption + u'|' + call.text + u'|' + QString::fromLatin1(iconName(call.icon)) + u'|' +
                       QString::fromLatin1(buttonsName(call.buttons));
    return out;
}

void DesignerTest::shoot(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("QADREX_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

void DesignerTest::shootScreen(const QString& name) {
    const QString folder = qEnvironmentVariable("QADREX_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(folder + u'/' + name + QStringLiteral(".png"));
}

} // namespace qadrex::testing
