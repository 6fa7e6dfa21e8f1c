// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The remote configuration: any document body is decoded, its chart template taken or left,
// the template filled and parsed as a chart address, and the version check made, without a
// crash and with the outcomes the rules allow.

#include "core/meteopage.h"
#include "core/remoteconfig.h"
#include "fuzzsupport.h"

#include <QJsonValue>
#include <QUrl>

using namespace nubeska;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzsupport::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // As the configuration fetch hands it on: the body as UTF-8 text.
    const QString text = QString::fromUtf8(fuzzsupport::bytes(data, size));
    const QJsonObject document = remoteconfig::parseDocument(text);

    const std::optional<QString> replacement = remoteconfig::replacementTemplate(document);
    if (replacement) {
        FUZZ_CHECK(document.value(QStringLiteral("update_url")) ==
                   QJsonValue(QStringLiteral("true")));
        FUZZ_CHECK(document.value(QStringLiteral("url")).toString() == *replacement);
        const meteopage::TemplateValues values{QStringLiteral("2025010712"), QStringLiteral("339"),
                                               QStringLiteral("241"), QStringLiteral("1735689600")};
        const QUrl url(meteopage::fillTemplate(*replacement, values, true), QUrl::StrictMode);
        (void)url.isValid();
    }

    using remoteconfig::UpdateCheck;
    for (const QString &local : {QStringLiteral("1"), QStringLiteral("9223372036854775807"),
                                 QStringLiteral("not a number")}) {
        const UpdateCheck check = remoteconfig::checkForUpdate(document, local);
        FUZZ_CHECK(check != UpdateCheck::NoDocument);
        if (check == UpdateCheck::NewerBuild || check == UpdateCheck::NotNewer)
            FUZZ_CHECK(document.value(QStringLiteral("build")).isString());
        if (local == QLatin1String("not a number"))
            FUZZ_CHECK(check == UpdateCheck::Unavailable);
    }
    FUZZ_CHECK(remoteconfig::checkForUpdate(std::nullopt, QStringLiteral("1")) ==
               UpdateCheck::NoDocument);
    return 0;
}
