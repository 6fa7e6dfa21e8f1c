// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The markup parser: any text parses into a well-formed tree without crashing, and on short
// texts its scanner finds exactly the matches of the regular expression it stands for.
//
// Input: a first byte, then the text: as UTF-8 when the first byte is even, as raw UTF-16 (line
// separators, lone surrogates) when it is odd.

#include "fuzzsupport.h"
#include "markupregex.h"
#include "utils/parser.h"

using quick_text::Parser;
using quick_text::TextRun;
using quick_text::TextStyle;

namespace {

/// Groups hold children only; plain runs and links hold text and a style; every link target
/// counts as a link. Returns the number of characters shown.
qsizetype checkRun(const TextRun &run)
{
    qsizetype shown = 0;
    switch (run.kind) {
    case TextRun::Kind::Root:
    case TextRun::Kind::Group:
        FUZZ_CHECK(run.text.isEmpty());
        FUZZ_CHECK(run.style.has_value() == (run.kind == TextRun::Kind::Root));
        for (const TextRun &child : run.children)
            shown += checkRun(child);
        return shown;
    case TextRun::Kind::Plain:
        FUZZ_CHECK(!run.text.isEmpty() && run.style && run.children.isEmpty());
        return run.text.size();
    case TextRun::Kind::Link:
        FUZZ_CHECK(run.style && run.children.isEmpty());
        FUZZ_CHECK(Parser::isLinkTarget(run.linkTarget), run.linkTarget);
        return run.text.size();
    }
    return shown;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzsupport::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = fuzzsupport::bytes(data + 1, size - 1);
    const QString text =
        (data[0] & 1) ? QString(reinterpret_cast<const QChar *>(rest.constData()), rest.size() / 2)
                      : QString::fromUtf8(rest);

    TextStyle base;
    const TextRun root = Parser(base).parseText(text);
    FUZZ_CHECK(root.kind == TextRun::Kind::Root);
    // Markup only ever drops characters (its delimiters and targets).
    FUZZ_CHECK(checkRun(root) <= text.size());

    // The expression engine backtracks; short texts only.
    if (text.size() <= 512) {
        const QString scanned = markupregex::describeMatches(markupregex::scannerMatches(text));
        const QString expected = markupregex::describeMatches(markupregex::regexMatches(text));
        FUZZ_CHECK(scanned == expected, QStringLiteral("scanner:    ") + scanned +
                                            QStringLiteral("\nexpression: ") + expected);
    }
    return 0;
}
