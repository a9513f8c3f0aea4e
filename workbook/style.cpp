#include "style.h"

namespace qadrex {

size_t qHash(const Style& s, size_t seed) {
    return qHashMulti(seed, s.fontName, s.fontSize, s.color, s.bold, s.italic, s.underline, s.wrap, s.hAlign,
                      s.vAlign, s.borderStyle, s.borderWeight, s.numberFormat);
}

StylePool::StylePool() {
    m_styles.emplace_back();
    m_index.insert(m_styles.front(), 0);
}

std::uint32_t StylePool::intern(const Style& style) {
    const auto it = m_index.constFind(style);
    if (it != m_index.constEnd())
        return it.value();
    const auto index = std::uint32_t(m_styles.size());
    m_styles.push_back(style);
    m_index.insert(style, index);
    return index;
}

std::uint32_t StyleChange::apply(std::uint32_t from) {
    // whole columns usually share one style: skip the hash for runs of equal styles
    if (from == m_lastFrom)
        return m_lastTo;
    m_lastFrom = from;
    const auto it = m_done.constFind(from);
    if (it != m_done.constEnd())
        return m_lastTo = it.value();
    Style s = m_pool.at(from);
    m_change(s);
    const std::uint32_t to = m_pool.intern(s);
    m_done.insert(from, to);
    return m_lastTo = to;
}

} // namespace qadrex
