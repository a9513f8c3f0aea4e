#include "widgets/waitprogress.h"
#include "widgets/waitwindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace qadrex;

namespace {

class WaitWindowTest : public ::testing::Test {
protected:
    void TearDown() override { FreeWaitWindow(); }
};

TEST_F(WaitWindowTest, ShowsItsControls) {
    WaitWindow* w = WaitWindow::begin(QStringLiteral("正在收集数据..."), 3);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(WaitWindow::current(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("请稍候..."));
    EXPECT_EQ(w->size(), QSize(320, 115));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(w->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(w->font().pointSize(), 12);
    EXPECT_EQ(w->findChild<QLabel*>("statusLabel")->text(), QStringLiteral("正在收集数据..."));
    EXPECT_EQ(w->statusLabel()->font().pixelSize(), 14);
    EXPECT_EQ(w->statusLabel()->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(w->counterLabel()->palette().color(QPalette::WindowText), QColor(128, 0, 128));
    EXPECT_TRUE(w->counterLabel()->alignment().testFlag(Qt::AlignRight));
    EXPECT_EQ(w->findChild<QProgressBar*>("progressBar"), w->progressBar());
    EXPECT_EQ(w->animation()->objectName(), "animation");
    EXPECT_EQ(w->animation()->size(), QSize(297, 53));
    EXPECT_EQ(w->progressBar()->size(), QSize(297, 18));
    EXPECT_TRUE(w->animation()->isRunning());

    // closing by the user is refused
    w->close();
    EXPECT_TRUE(w->isVisible());
    w->hide();
    EXPECT_FALSE(w->animation()->isRunning());
}

TEST_F(WaitWindowTest, CountsSteps) {
    struct Case {
        int steps;
        int advances;
        const char* counter;
        int bar;
    };
    const Case cases[] = {
        {0, 0, "0-0", 0}, {0, 2, "0-0", 0}, {5, 0, "0-5", 0}, {5, 2, "2-5", 2}, {5, 7, "5-5", 5},
    };
    for (const Case& c : cases) {
        WaitWindow* w = WaitWindow::begin("x", c.steps, WaitAnimation::CopyFile);
        for (int i = 0; i < c.advances; ++i) {
            WaitWindow::step();
        }
        EXPECT_EQ(w->counterLabel()->text(), QString(c.counter)) << c.steps << "/" << c.advances;
        EXPECT_TRUE(w->counterLabel()->isVisible());
        EXPECT_EQ(w->progressBar()->value(), c.bar);
        EXPECT_EQ(w->progressBar()->minimum(), 0);
        EXPECT_NE(w->progressBar()->maximum(), 0); // never a busy indicator
        EXPECT_EQ(w->animation()->kind(), WaitAnimation::CopyFile);
    }
}

TEST_F(WaitWindowTest, AtMostOneAndFreedAtEnd) {
    QPointer<WaitWindow> first = WaitWindow::begin("a", 1);
    QPointer<WaitWindow> second = WaitWindow::begin("b", 1);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(WaitWindow::current(), second.data());
    WaitWindow::end();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(WaitWindow::current(), nullptr);
    WaitWindow::step(); // harmless without a window
    WaitWindow::end();
}

TEST_F(WaitWindowTest, ExceptionLeavesNoWindowBehind) {
    QPointer<WaitWindow> seen;
    try {
        WaitWindowScope scope("photos", 4);
        seen = WaitWindow::current();
        WaitWindow::step();
        throw std::runtime_error("interrupted");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(seen.isNull());
    EXPECT_EQ(WaitWindow::current(), nullptr);
}

TEST_F(WaitWindowTest, DisablesOtherWindowsWhileShown) {
    QPushButton main("main");
    QPushButton alreadyOff("off");
    alreadyOff.setEnabled(false);
    main.show();
    alreadyOff.show();
    WaitWindow::begin("下载", 2, WaitAnimation::CopyFiles, true);
    EXPECT_FALSE(main.isEnabled());
    EXPECT_TRUE(WaitWindow::current()->isEnabled());
    FreeWaitWindow();
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(alreadyOff.isEnabled());
}

} // namespace

namespace {

// The wait-window sink with a clock the test moves.
class SteppedProgress : public WaitWindowProgress {
public:
    qint64 now = 0;

protected:
    qint64 msSinceShown() const override { return now; }
};

TEST_F(WaitWindowTest, ProgressSinkShowsTheCountOncePerFrame) {
    SteppedProgress sink;
    sink.begin(QStringLiteral("正在收集数据..."), 5);
    WaitWindow* w = WaitWindow::current();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("正在收集数据..."));
    EXPECT_EQ(w->counterLabel()->text(), QStringLiteral("0-5"));
    EXPECT_EQ(w->animation()->kind(), WaitAnimation::CopyFiles);
    sink.step();
    sink.step();
    EXPECT_EQ(w->counterLabel()->text(), QStringLiteral("0-5")) << "within one frame nothing repaints";
    sink.now = WaitWindowProgress::kFrameMs;
    sink.step();
    EXPECT_EQ(w->counterLabel()->text(), QStringLiteral("3-5"));
    EXPECT_EQ(w->progressBar()->value(), 3);
    sink.now = 0;
    sink.step();
    EXPECT_EQ(w->counterLabel()->text(), QStringLiteral("3-5"));
    sink.step(); // the last step always shows
    EXPECT_EQ(w->counterLabel()->text(), QStringLiteral("5-5"));
    sink.setStatus(QStringLiteral("正在生成Excel报表..."));
    EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("正在生成Excel报表..."));
    sink.end();
    EXPECT_EQ(WaitWindow::current(), nullptr);
    sink.step(); // harmless once the window is gone
    sink.end();
}

} // namespace
