#include "behaviour.h"

#include <QStringList>

#include <array>

namespace standin {

namespace {

struct FaultName
{
    const char *word;
    Fault fault;
    const char *help;
};

constexpr std::array<FaultName, 8> FaultNames{{
    {"none", Fault::None, "answer normally"},
    {"hang", Fault::Hang, "accept the request and never answer"},
    {"no-content-type", Fault::NoContentType, "normal body without a content-type header"},
    {"html", Fault::HtmlBody, "an HTML page (200, text/html) instead of the normal body"},
    {"bad-charset", Fault::BadCharset, "normal body sent as text/html; charset=x-unknown-charset"},
    {"truncated", Fault::Truncated, "announce a longer body than sent, then close"},
    {"huge-picture", Fault::HugePicture, "a small PNG claiming 30000x30000 pixels"},
    {"huge-body", Fault::HugeBody, "50 MiB of bytes sent as image/png"},
}};

} // namespace

std::optional<Behaviour> parseFault(const QString &text)
{
    const QString word = text.trimmed().toLower();
    if (word.startsWith(QLatin1String("status:"))) {
        bool ok = false;
        const int status = word.mid(7).toInt(&ok);
        if (!ok || status < 200 || status > 599)
            return std::nullopt;
        return Behaviour{Fault::Status, status, 0};
    }
    for (const FaultName &name : FaultNames) {
        if (word == QLatin1String(name.word))
            return Behaviour{name.fault, 200, 0};
    }
    return std::nullopt;
}

QString faultHelp()
{
    QStringList lines{
        QStringLiteral("  status:<code>     that status code with a small HTML error page")};
    for (const FaultName &name : FaultNames) {
        lines.append(QStringLiteral("  %1%2")
                         .arg(QLatin1String(name.word), -18)
                         .arg(QLatin1String(name.help)));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace standin
