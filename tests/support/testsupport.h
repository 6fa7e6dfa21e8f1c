#pragma once

// Small helpers shared by the application's tests.

#include "core/myhttpoverrides.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QString>

namespace testsupport {

/// The client factory with a short transfer timeout, standing in for the real 30 s one so that
/// a server that never answers ends a test quickly.
class ImpatientOverrides : public nubeska::MyHttpOverrides
{
public:
    explicit ImpatientOverrides(int timeoutMs)
        : m_timeoutMs(timeoutMs)
    {
    }

    QNetworkAccessManager *createHttpClient(QObject *parent) const override
    {
        QNetworkAccessManager *client = MyHttpOverrides::createHttpClient(parent);
        client->setTransferTimeout(m_timeoutMs);
        return client;
    }

private:
    int m_timeoutMs;
};

/// The message of a log line, without its time stamp.
inline QString logMessage(const QString &line)
{
    return line.mid(line.indexOf(QStringLiteral("] ")) + 2);
}

/// Writes `contents` to `path`; aborts the test program when it cannot.
inline void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

} // namespace testsupport
