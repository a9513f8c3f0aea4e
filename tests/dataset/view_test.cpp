// A real table view over the model: provider packets arrive as the user scrolls down.
#include "dataset/datasetmodel.h"
#include "packets.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <gtest/gtest.h>

using namespace qadrex;
using namespace qadrex::testing;

namespace {

TEST(DataSetView, ScrollingToTheEndFetchesTheNextPacket) {
    int argc = 1;
    char name[] = "dataset_view_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv); // outlives the view and the model below
    ClientDataSet ds;
    DataSetModel model(&ds);
    QTableView view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    int calls = 0;
    ds.open(std::make_unique<CountingSource>(250, &calls));
    QApplication::processEvents();
    EXPECT_EQ(calls, 1);
    for (int i = 0; i < 5 && model.rowCount() < 250; ++i) {
        view.scrollToBottom();
        QApplication::processEvents();
    }
    EXPECT_EQ(model.rowCount(), 250);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(view.model()->index(249, 0).data().toString(), QStringLiteral("250"));
}

} // namespace
