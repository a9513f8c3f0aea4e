#include "appserver/sql/tokenizer.h"
#include "protocol/errors.h"

#include <gtest/gtest.h>

using namespace qadrex;
using namespace qadrex::tsql;

namespace {

// Tokens as "kind:text" joined by spaces, kinds abbreviated.
QString show(const QString& sql) {
    static const char* const kinds[] = {"w", "q", "s", "n", "v", "sv", "op", "(", ")", ",", ".", ";", "end"};
    QStringList out;
    for (const Token& t : tokenize(sql)) {
        if (t.kind != TokenKind::End)
            out.append(QString::fromLatin1(kinds[int(t.kind)]) + u':' + t.text);
    }
    return out.join(u' ');
}

TEST(Tokenizer, ReadsTheTsqlLexicon) {
    const std::pair<const char*, const char*> cases[] = {
        {"select N'it''s', 'a''''b', ''", "w:select s:it's ,:, s:a''b ,:, s:"},
        {"[my]]name].[x y] \"q\"\"t\"", "q:my]name .:. q:x y q:q\"t"},
        {"@pp2id=@@IDENTITY", "v:@pp2id op:= sv:@@IDENTITY"},
        {"1.5e3 .5 12 3e", "n:1.5e3 n:.5 n:12 n:3 w:e"},
        {"a<>b!=c<=d>=e!<f!>g", "w:a op:<> w:b op:!= w:c op:<= w:d op:>= w:e op:!< w:f op:!> w:g"},
        {"x -- comment 'not a string\ny", "w:x w:y"},
        {"x /* a /* nested */ still */ y", "w:x w:y"},
        {"#temp 中文列 ywm+'/'+hc", "w:#temp w:中文列 w:ywm op:+ s:/ op:+ w:hc"},
        {"f(a,b);", "w:f (:( w:a ,:, w:b ):) ;:;"},
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(show(QString::fromUtf8(sql)).toStdString(), expected) << sql;
}

TEST(Tokenizer, RefusesUnterminatedInput) {
    for (const char* sql :
         {"select 'abc", "select N'", "select [abc", "/* open", "select @", "select 0x1F", "a ? b"}) {
        EXPECT_THROW(tokenize(QString::fromUtf8(sql)), SqlError) << sql;
    }
}

} // namespace
