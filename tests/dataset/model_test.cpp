#include "dataset/datasetmodel.h"
#include "packets.h"
#include "protocol/errors.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

using namespace qadrex;
using namespace qadrex::testing;

namespace {

using Tester = QAbstractItemModelTester;

TEST(DataSetModel, ShowsFieldsInIndexOrderThroughHandlers) {
    ClientDataSet ds;
    DataSetModel model(&ds);
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    ds.loadPacket(listPacket());
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("js"));

    model.setColumns({{QStringLiteral("JCBH"), QStringLiteral("进仓编号"), 80, {}},
                      {QStringLiteral("jcqr"), QStringLiteral("标记"), 40, Qt::AlignCenter},
                      {QStringLiteral("mz"), QStringLiteral("毛重"), 60, {}},
                      {QStringLiteral("gone"), QStringLiteral("没有"), 60, {}}});
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("进仓编号"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, DataSetModel::WidthRole).toInt(), 80);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, DataSetModel::FieldNameRole).toString(),
              QStringLiteral("mz"));
    EXPECT_EQ(model.fieldIndexOf(3), -1);
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QString());
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QStringLiteral("3.25"));
    EXPECT_EQ(model.data(model.index(1, 2), Qt::EditRole), QVariant(3.25));
    EXPECT_EQ(model.data(model.index(1, 2), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model.data(model.index(1, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

    ds.fieldByName(QStringLiteral("jcqr")).setOnGetText([](const Field& f) {
        return f.asBoolean() ? QStringLiteral("库存") : QStringLiteral("预配");
    });
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("预配"));

    model.setRowColorHook([&ds](int row) -> std::optional<quint32> {
        if (!ds.valueAt(row, ds.fieldIndex(QStringLiteral("jcqr"))).toBool())
            return 0xFFD3E8FAu;
        return std::nullopt;
    });
    EXPECT_EQ(model.data(model.index(1, 0), DataSetModel::RowColorRole).toUInt(), 0xFFD3E8FAu);
    EXPECT_FALSE(model.data(model.index(0, 0), DataSetModel::RowColorRole).isValid());

    ds.addIndex(QStringLiteral("abc"), QStringLiteral("jcbh"), QStringLiteral("jcbh"), true);
    ds.setIndexName(QStringLiteral("abc"));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("C-3"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("预配"));

    ds.append();
    ds.setFieldValue(QStringLiteral("jcbh"), QStringLiteral("D-4"));
    ds.post();
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("D-4"));
    ds.deleteRecord();
    EXPECT_EQ(model.rowCount(), 5);

    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 4);
}

TEST(DataSetModel, FetchesProviderPacketsOnDemand) {
    ClientDataSet ds;
    DataSetModel model(&ds);
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    int calls = 0;
    ds.open(std::make_unique<CountingSource>(250, &calls));
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 200);
    EXPECT_EQ(model.data(model.index(150, 0)).toString(), QStringLiteral("151"));
    ds.last(); // reading the dataset fetches the rest, and the model follows
    EXPECT_EQ(model.rowCount(), 250);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    EXPECT_EQ(calls, 3);
}

TEST(DataSetModel, FetchErrorsGoToTheHandler) {
    class Failing : public RecordSource {
    public:
        QByteArray fetchPacket(int) override {
            if (m_calls++ == 0)
                return makePacket({{QStringLiteral("n"), FieldType::Integer}}, {{1}}, true);
            throw TransportError(QStringLiteral("lost"));
        }
        int m_calls = 0;
    };
    ClientDataSet ds;
    DataSetModel model(&ds);
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    ds.open(std::make_unique<Failing>());
    QString reported;
    model.setErrorHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const Error& error) {
            reported = error.message();
        }
    });
    model.fetchMore(QModelIndex());
    EXPECT_EQ(reported, QStringLiteral("lost"));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
}

TEST(DataSetModel, EmptiesWhenItsDataSetIsDestroyed) {
    auto ds = std::make_unique<ClientDataSet>();
    DataSetModel model(ds.get());
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    ds->loadPacket(listPacket());
    EXPECT_EQ(model.rowCount(), 5);
    ds.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
}

} // namespace
