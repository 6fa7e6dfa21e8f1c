// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The forecast page: the run-stamp reader on any page, a script variable of any name, and the
// URL filling of any template, as the loading sequence uses them.
//
// Input: a template line, a variable-name line, then the page body (ISO-8859-2 like the
// service's, read here as Latin-1 and as UTF-8).

#include "core/meteopage.h"
#include "fuzzsupport.h"

#include <QUrl>

using namespace nubeska;

namespace {

bool allDigits(const QString &text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

void checkPage(const QString &page, const QString &name)
{
    const QString stamp = meteopage::runStamp(page);
    FUZZ_CHECK(allDigits(stamp), stamp);
    FUZZ_CHECK(stamp.size() <= page.size());
    FUZZ_CHECK(stamp.size() <= meteopage::maxStampLength);
    const QString value = meteopage::scriptVariable(page, name);
    FUZZ_CHECK(allDigits(value), value);
    if (!value.isEmpty())
        FUZZ_CHECK(page.contains(name + QStringLiteral("=\"") + value + u'"'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzsupport::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzsupport::bytes(data, size);
    const qsizetype firstEnd = input.indexOf('\n');
    const qsizetype secondEnd = firstEnd < 0 ? -1 : input.indexOf('\n', firstEnd + 1);
    const QString urlTemplate =
        QString::fromUtf8(input.left(firstEnd < 0 ? input.size() : firstEnd));
    const QString name =
        firstEnd < 0 ? QStringLiteral("UM_SYYYY")
                     : QString::fromUtf8(
                           input.mid(firstEnd + 1, secondEnd < 0 ? -1 : secondEnd - firstEnd - 1));
    const QByteArray body = secondEnd < 0 ? input : input.mid(secondEnd + 1);

    checkPage(QString::fromLatin1(body), name);
    checkPage(QString::fromUtf8(body), name);

    // Both templates filled as a run fills them; the values come from the page.
    const meteopage::TemplateValues values{meteopage::runStamp(QString::fromLatin1(body)),
                                           QStringLiteral("339"), QStringLiteral("241"),
                                           meteopage::cacheBusterFor(1735689600000)};
    for (const bool withFdate : {false, true}) {
        const QString filled = meteopage::fillTemplate(urlTemplate, values, withFdate);
        // The chart address is parsed as the container does; any outcome is fine, no crash.
        const QUrl url(filled, QUrl::StrictMode);
        (void)url.isValid();
        const std::optional<QString> bounded =
            meteopage::fillTemplateWithin(urlTemplate, values, withFdate);
        FUZZ_CHECK(bounded ? *bounded == filled : filled.size() > meteopage::maxUrlLength);
    }
    const QString page =
        meteopage::fillTemplate(meteopage::pageUrlTemplate(urlTemplate), values, false);
    FUZZ_CHECK(page.endsWith(QStringLiteral("&row=339&col=241&lang=en")), page);
    return 0;
}
