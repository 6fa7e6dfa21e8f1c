// Runs the real executable against the real stand-in program, as a user would start them.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// Collects a process's output lines as they come.
class LineReader
{
public:
    explicit LineReader(QProcess &process)
        : m_process(process)
    {
    }

    /// Waits until some line, from the first one on, matches `pattern`; its index, or nothing
    /// after `timeoutMs`.
    std::optional<qsizetype> waitFor(const QRegularExpression &pattern, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        qsizetype checked = 0;
        while (true) {
            while (m_process.canReadLine())
                m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
            for (; checked < m_lines.size(); ++checked) {
                if (pattern.match(m_lines[checked]).hasMatch())
                    return checked;
            }
            const qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0 || m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            m_process.waitForReadyRead(int(std::min<qint64>(left, 100)));
        }
    }

    [[nodiscard]] QString all() const { return m_lines.join(QLatin1Char('\n')); }

private:
    QProcess &m_process;
    QStringList m_lines;
};

const QString stamp = QStringLiteral(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}(\d{3})?\] )");

QRegularExpression logLine(const QString &messagePattern)
{
    return QRegularExpression(stamp + messagePattern);
}

/// Starts the application offscreen with `configHome` as its configuration folder.
void startApp(QProcess &app, const QString &configHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(NUBESKA_APP_EXE), {});
}

} // namespace

class EndToEndStartTest : public QObject
{
    Q_OBJECT

private slots:
    void startsAgainstTheStandInAndShowsTheChart()
    {
        QProcess standin;
        standin.setProcessChannelMode(QProcess::SeparateChannels);
        standin.start(QStringLiteral(NUBESKA_STANDIN_EXE),
                      {QStringLiteral("--port"), QStringLiteral("8765")});
        LineReader standinOut(standin);
        QVERIFY2(standinOut.waitFor(QRegularExpression(QStringLiteral("listening on")), 10000),
                 qPrintable(QString::fromUtf8(standin.readAllStandardError())));

        QTemporaryDir home;
        QProcess app;
        startApp(app, home.filePath(QStringLiteral("config")));
        QVERIFY(app.waitForStarted());
        LineReader out(app);

        QElapsedTimer timer;
        timer.start();
        QVERIFY2(
            out.waitFor(logLine(QStringLiteral(R"(-> Screen size: \d+\.\d x \d+\.\d$)")), 3000),
            qPrintable(out.all()));
        QVERIFY(timer.elapsed() <= 3000);

        const QString base = QStringLiteral("http://127.0.0.1:8765");
        const QString page = QRegularExpression::escape(
            "-> getPage(mainpage):  " + base +
            "/um/php/meteorogram_map_um.php?ntype=0u&row=339&col=241&lang=en");
        const QString chart =
            QRegularExpression::escape("-> getImage(forecast):  " + base +
                                       "/um/metco/mgram_pict.php?ntype=0u&fdate=") +
            QStringLiteral(R"(\d{10})") +
            QRegularExpression::escape("&row=339&col=241&lang=en&dummy=") +
            QStringLiteral(R"(\d{10}$)");
        qsizetype previous = -1;
        for (const QString &expected :
             {QRegularExpression::escape(
                  QStringLiteral("-> _loadPreferences(): null, null, null, null, null, []")),
              page, chart, QStringLiteral("-> Image size: 540x660$")}) {
            const auto index = out.waitFor(logLine(expected), 10000);
            QVERIFY2(index, qPrintable(expected + QStringLiteral("\n--- got:\n") + out.all()));
            QVERIFY2(*index > previous, qPrintable(expected + QStringLiteral(" out of order")));
            previous = *index;
        }

        QVERIFY(app.state() == QProcess::Running);
        app.terminate();
        QVERIFY(app.waitForFinished(5000));
        standin.terminate();
        QVERIFY(standin.waitForFinished(5000));
    }

    void aMissingFacilityIsReportedAndTheStartGoesOn()
    {
        // A configuration folder below a plain file can never be created.
        QTemporaryDir home;
        QFile blocker(home.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcess app;
        startApp(app, blocker.fileName() + QStringLiteral("/config"));
        QVERIFY(app.waitForStarted());
        LineReader out(app);
        QVERIFY2(out.waitFor(logLine(QStringLiteral("-> Screen size: ")), 5000),
                 qPrintable(out.all()));
        const QString errors = QString::fromUtf8(app.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("Failed to register per-user folders: ")),
                 qPrintable(errors));
        app.terminate();
        QVERIFY(app.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(EndToEndStartTest)
#include "tst_e2e_start.moc"
