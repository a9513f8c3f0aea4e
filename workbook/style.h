#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace qadrex {

/** Excel's alignment constants as the automation interface passes them. */
namespace xl {
constexpr int HAlignGeneral = 1;
constexpr int Center = -4108;
constexpr int Left = -4131;
constexpr int Right = -4152;
constexpr int Top = -4160;
constexpr int Bottom = -4107;
constexpr int ShiftDown = -4121;
constexpr int Continuous = 1;
constexpr int LineNone = -4142;
constexpr int Dash = -4115;
constexpr int Dot = -4118;
constexpr int Double = -4119;
constexpr int Hairline = 1;
constexpr int Thin = 2;
constexpr int Medium = -4138;
constexpr int Thick = 4;
constexpr int FillCopy = 1;
constexpr int Portrait = 1;
constexpr int Landscape = 2;
} // namespace xl

/** The formatting of one cell; cells share styles through a `StylePool` index. */
struct Style {
    QString fontName;        // empty: the workbook's default font
    double fontSize = 0;     // 0: default size (11)
    std::uint32_t color = 0; // 0x00BBGGRR as the automation interface passes it
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool wrap = false;
    int hAlign = 0;       // 0 general, else one of the xl constants
    int vAlign = 0;       // 0 bottom (default), else one of the xl constants
    int borderStyle = 0;  // 0 none, else an xl line style
    int borderWeight = 0; // 0 thin, else an xl weight
    QString numberFormat; // empty: General

    bool operator==(const Style&) const = default;
    double effectiveFontSize() const { return fontSize > 0 ? fontSize : 11.0; }
};

size_t qHash(const Style& s, size_t seed = 0);

/** Interns styles so each distinct formatting is stored once; index 0 is the default style. */
class StylePool {
public:
    StylePool();

    /** The style with this index. */
    const Style& at(std::uint32_t index) const { return m_styles[index]; }
    /** The index of an equal style, adding it when new. */
    std::uint32_t intern(const Style& style);
    /** Number of distinct styles. */
    std::size_t size() const { return m_styles.size(); }

private:
    std::vector<Style> m_styles;
    QHash<Style, std::uint32_t> m_index;
};

/** Applies one change to many cells' styles, deriving each distinct result once. */
class StyleChange {
public:
    StyleChange(StylePool& pool, std::function<void(Style&)> change)
        : m_pool(pool), m_change(std::move(change)) {}
    /** The index of the style `from` with the change applied. */
    std::uint32_t apply(std::uint32_t from);

private:
    StylePool& m_pool;
    std::function<void(Style&)> m_change;
    QHash<std::uint32_t, std::uint32_t> m_done;
    std::uint32_t m_lastFrom = UINT32_MAX;
    std::uint32_t m_lastTo = 0;
};

} // namespace qadrex
