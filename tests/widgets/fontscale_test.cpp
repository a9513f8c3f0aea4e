#include "widgets/fontscale.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <gtest/gtest.h>

namespace qadrex {
namespace {

// A designed width scaled by the font must hold what it held in the design font: ten digits in
// 60 pixels and a Chinese word in 12 pixels a character.
TEST(FontScaleTest, ScaledWidthsHoldTheDesignedText) {
    for (const int points : {6, 9, 12, 20}) {
        QLabel widget;
        QFont font = widget.font();
        font.setPointSize(points);
        widget.setFont(font);
        const QFontMetrics metrics(font);
        SCOPED_TRACE(points);
        EXPECT_GE(ScaledPixels(60, &widget) + 1, metrics.horizontalAdvance(QStringLiteral("0123456789")));
        EXPECT_GE(ScaledPixels(48, &widget) + 1, metrics.horizontalAdvance(QStringLiteral("进仓编号")));
        // Never smaller than designed.
        EXPECT_GE(ScaledPixels(92, &widget), 92);
        EXPECT_EQ(ScaledRect(QRect(216, 121, 40, 14), &widget).topLeft(),
                  QPoint(ScaledPixels(216, &widget), ScaledPixels(121, &widget)));
    }
    EXPECT_EQ(ScaledPixels(92, nullptr), 92);
}

} // namespace
} // namespace qadrex
