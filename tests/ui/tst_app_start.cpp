// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/screenvalues.h"
#include "core/appstate.h"
#include "core/global.h"
#include "core/packageinfo.h"
#include "core/preferencesstore.h"
#include "forecast/forecastview.h"
#include "home/myhomepage.h"
#include "myapp.h"
#include "standinserver.h"
#include "testsupport.h"
#include "toolkit/buildablewidget.h"
#include "toolkit/nextframe.h"
#include "toolkit/scaffold.h"

#include <QAbstractSocket>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

#include <sys/stat.h>

using namespace nubeska;
using standin::Behaviour;
using standin::Endpoint;
using standin::Fault;

Q_DECLARE_METATYPE(standin::Behaviour)
Q_DECLARE_METATYPE(standin::Endpoint)

class AppStartTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    testsupport::LogCapture m_log;
    std::optional<testsupport::NetworkLimits> m_limits;
    std::unique_ptr<standin::StandInServer> m_server;
    std::unique_ptr<MyApp> m_app;
    int m_files = 0;

    QString preferencesFile(const QByteArray &ini)
    {
        const QString path = m_dir.filePath(QStringLiteral("prefs%1.conf").arg(m_files++));
        testsupport::writeFile(path, ini);
        return path;
    }

    /// The application against the stand-in, not shown yet.
    void create(const QString &prefsPath)
    {
        const QString base = m_server->baseUrl().toString();
        mgramUrlTemplate = base + defaultMgramUrlTemplate().mid(
                                      defaultMgramUrlTemplate().indexOf(QStringLiteral("/um/")));
        MyApp::Options options;
        options.configBaseUrl = base;
        options.home.forecastBaseUrl = base;
        options.home.preferencesFile = prefsPath;
        m_app = std::make_unique<MyApp>(options);
    }

    void start(const QString &prefsPath)
    {
        create(prefsPath);
        m_app->resize(600, 800);
        m_app->show();
    }

    [[nodiscard]] QStringList messages(const QString &prefix) const
    {
        return m_log.messages(prefix);
    }

    [[nodiscard]] MyHomePageState *state() const { return m_app->homePage()->state(); }

    /// Waits until the version check has surely run (the document has been decoded, the
    /// package information it asks for has arrived, and a frame has been drawn since); tells
    /// in `shown` whether the notice was on screen right after it.
    void waitForTheVersionCheck(std::optional<bool> &shown)
    {
        QTRY_VERIFY_WITH_TIMEOUT(configData.has_value(), 30000);
        // Package information is answered in order of asking: once this answer is here, the
        // one asked for with the document came before it, and the check has been registered.
        const QFuture<PackageInfo> info = PackageInfo::fromPlatform();
        QTRY_VERIFY_WITH_TIMEOUT(info.isFinished(), 30000);
        // The check runs in the turn after the next drawn frame. A callback registered now sees
        // that frame or a later one; one more turn puts it after the check.
        auto probe = std::make_shared<std::optional<bool>>();
        toolkit::afterNextFrame(m_app.get(), [this, probe] {
            QTimer::singleShot(0, m_app.get(), [probe] {
                *probe = _scaffoldKey && _scaffoldKey->isNoticeVisible();
            });
        });
        // A frame is drawn only where something changed; the frame widget itself lies wholly
        // under opaque children, so have the heading drawn again.
        m_app->findChild<QWidget *>(QStringLiteral("heading"))->update();
        QTRY_VERIFY_WITH_TIMEOUT(probe->has_value(), 30000);
        shown = *probe;
    }

    [[nodiscard]] static QByteArray contentsOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    /// The notice timer of the frame.
    [[nodiscard]] static const QTimer *noticeTimer(const toolkit::Scaffold *frame)
    {
        const QList<QTimer *> timers = frame->findChildren<QTimer *>(Qt::FindDirectChildrenOnly);
        return timers.size() == 1 ? timers.first() : nullptr;
    }

private slots:
    void init()
    {
        resetAppState();
        m_log.clear();
        m_limits.emplace();
        standin::Options options;
        options.port = 0;
        m_server = std::make_unique<standin::StandInServer>(options);
        QVERIFY(m_server->listen());
    }

    void cleanup()
    {
        // The configuration fetch writes a global when it ends; one that ended in the next
        // test would pass there for that test's own document.
        const bool fetched =
            !m_app || QTest::qWaitFor([] { return configData.has_value(); }, 60000);
        m_app.reset();
        m_server.reset();
        m_limits.reset();
        QVERIFY2(fetched, "the configuration fetch never ended");
    }

    void emptyStoreShowsTheDefaultCityAndTheChart()
    {
        start(preferencesFile(""));
        QTRY_VERIFY(prefsLoaded && packageInfoLoaded);
        QCOMPARE(messages("-> _loadPreferences(): "),
                 QStringList{"-> _loadPreferences(): null, null, null, null, null, []"});
        QTRY_VERIFY(state()->forecastView());
        QTRY_COMPARE(state()->forecastView()->showing(), ForecastView::Showing::Chart);
        QVERIFY(m_server->requests(Endpoint::Page).value(0).query().contains("row=339&col=241"));
        QCOMPARE(m_app->windowTitle(), QStringLiteral("Прогноз погоды"));
        QCOMPARE(m_app->homePage()->title(), QStringLiteral("Прогноз погоды"));
    }

    void storedCityIsShownAndSavedBackInTheSameTypes()
    {
        const QString path = preferencesFile(
            "id=5\ncity=Брест (РБ)\nrow=407\ncol=295\nadv=true\nfavorites=\"[3,17]\"\n");
        start(path);
        QTRY_VERIFY(prefsLoaded);
        QCOMPARE(messages("-> _loadPreferences(): "),
                 QStringList{"-> _loadPreferences(): 5, Брест (РБ), 407, 295, true, [3, 17]"});
        QTRY_COMPARE(m_app->findChild<QLabel *>(QStringLiteral("heading"))->text(),
                     QStringLiteral("Прогноз на 48 часов для г. Брест (РБ)"));
        QCOMPARE(cityId, 5);
        QCOMPARE(favorites, (QList<qint64>{3, 17}));

        (void)state()->_savePreferences();
        QTRY_COMPARE(messages("_savePreferences(): "),
                     QStringList{"_savePreferences(): Брест (РБ), 407, 295, true, [3, 17]"});
        const StoredPreferences stored = PreferencesStore(path).read();
        QCOMPARE(stored.id, std::optional<qint64>(5));
        QCOMPARE(stored.adv, std::optional<bool>(true));
        QCOMPARE(stored.favorites, (QList<qint64>{3, 17}));
        QCOMPARE(stored.city, std::optional<QString>(QStringLiteral("Брест (РБ)")));
    }

    void garbageInTheStoreFallsBackToDefaults()
    {
        start(preferencesFile("id=abc\nadv=maybe\nfavorites=[1,\n"));
        QTRY_VERIFY(prefsLoaded);
        // Only the store's own warnings: the version check may warn at any time too.
        QCOMPARE(messages("-> WARNING: The stored value of "),
                 (QStringList{PreferencesStore::invalidValueMessage(QStringLiteral("id")),
                              PreferencesStore::invalidValueMessage(QStringLiteral("adv")),
                              PreferencesStore::invalidValueMessage(QStringLiteral("favorites"))}));
        QCOMPARE(cityId, 1);
        QCOMPARE(adsRemoved, false);
        QVERIFY(favorites.isEmpty());
        QTRY_VERIFY(state()->forecastView());
    }

    void unusableStoreFilesStartWithTheDefaults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("city");
        const QString kaliningrad = QStringLiteral("Калининград (РФ)");
        QTest::newRow("FIFO") << "fifo" << QStringList{} << kaliningrad;
        QTest::newRow("directory") << "directory" << QStringList{} << kaliningrad;
        QTest::newRow("file of 20 MiB") << "huge" << QStringList{} << kaliningrad;
        // The refused name takes the rest of the stored city with it: the city is the one the
        // sound id names in the shipped list, whole.
        QTest::newRow("city name of 1 MB in a file under 1 MiB")
            << "long city" << QStringList{PreferencesStore::invalidValueMessage("city")}
            << QStringLiteral("Зеленоградск (РФ)");
    }

    void unusableStoreFilesStartWithTheDefaults()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, warnings);
        QFETCH(QString, city);
        const QString path = m_dir.filePath(QStringLiteral("special%1.conf").arg(m_files++));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("directory"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("huge"))
            testsupport::writeFile(path, "city=" + QByteArray(20 * 1024 * 1024, 'x') + "\nid=5\n");
        else
            testsupport::writeFile(path, "city=" + QByteArray(1000000, 'x') + "\nid=5\n");

        start(path);
        QTRY_VERIFY_WITH_TIMEOUT(prefsLoaded, 30000);
        QCOMPARE(messages("-> WARNING: The stored value of "), warnings);
        QCOMPARE(cityName, city);
        if (kind == QLatin1String("long city")) {
            QCOMPARE(cityRow, QStringLiteral("330"));
            QCOMPARE(cityCol, QStringLiteral("239"));
            QCOMPARE(messages("-> WARNING: The stored city "),
                     QStringList{"-> WARNING: The stored city is dropped whole (city refused); the "
                                 "city is Зеленоградск (РФ), id: 5, row: 330, col: 239"});
        }
        QTRY_COMPARE(m_app->findChild<QLabel *>(QStringLiteral("heading"))->text(),
                     QStringLiteral("Прогноз на 48 часов для г. ") + city);
        QTRY_VERIFY(state()->forecastView());
        if (kind == QLatin1String("long city"))
            QCOMPARE(messages("-> _loadPreferences(): "),
                     QStringList{"-> _loadPreferences(): 5, null, null, null, null, []"});
        else
            QCOMPARE(messages("-> _loadPreferences(): "),
                     QStringList{"-> _loadPreferences(): null, null, null, null, null, []"});
    }

    void aSaveThatCannotBeWrittenIsSaidInTheLogAndOnceOnScreen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("why");
        // Permission bits do not stop every user (the tests may run as root): a folder that
        // cannot be made stands for one that cannot be written.
        QTest::newRow("folder that cannot be written") << "under a file"
                                                       << "ошибка записи"
                                                       << "Not a directory";
        QTest::newRow("read-only file") << "read-only"
                                        << "файл настроек доступен только для чтения"
                                        << "the file is read-only";
        QTest::newRow("folder in its place") << "directory"
                                             << "на месте файла настроек что-то другое"
                                             << "not a regular file";
    }

    void aSaveThatCannotBeWrittenIsSaidInTheLogAndOnceOnScreen()
    {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        QFETCH(QString, why);
        QString path = preferencesFile("id=5\ncity=Брест (РБ)\nrow=407\ncol=295\n");
        if (kind == QLatin1String("under a file"))
            path += QStringLiteral("/prefs.conf");
        else if (kind == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        else if (kind == QLatin1String("directory"))
            QVERIFY(QFile::remove(path) && QDir().mkpath(path));
        const auto before = QFileInfo(path);
        const QByteArray contents = before.isFile() ? contentsOf(path) : QByteArray();
        start(path);
        QTRY_VERIFY(prefsLoaded);
        const QString city = cityName;
        const QString warning =
            QStringLiteral("-> WARNING: The preferences are not saved to %1: %2").arg(path, why);

        (void)state()->_savePreferences();
        QTRY_COMPARE(messages("-> WARNING: The preferences are not saved"), QStringList{warning});
        QCOMPARE(_scaffoldKey->noticeText(),
                 QStringLiteral("Не удалось сохранить настройки: ") + words);
        // What is in memory stays, and the next change is not said on screen again.
        QCOMPARE(cityName, city);
        _scaffoldKey->showNotice(QStringLiteral("другое"));
        (void)state()->_savePreferences();
        QTRY_COMPARE(messages("-> WARNING: The preferences are not saved").size(), 2);
        QCOMPARE(_scaffoldKey->noticeText(), QStringLiteral("другое"));
        // The file is as it was.
        if (before.isFile())
            QCOMPARE(contentsOf(path), contents);
        QCOMPARE(QFileInfo(path).isDir(), before.isDir());
    }

    void updateNotice_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<Behaviour>("config");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<bool>("warning");
        QTest::newRow("newer build")
            << QByteArray(R"({"build":"999"})") << Behaviour{} << true << false;
        QTest::newRow("same build")
            << QByteArray(R"({"build":"1"})") << Behaviour{} << false << false;
        QTest::newRow("build as a number")
            << QByteArray(R"({"build":999})") << Behaviour{} << false << true;
        QTest::newRow("404") << QByteArray(R"({"build":"999"})") << Behaviour{Fault::Status, 404, 0}
                             << false << true;
        QTest::newRow("HTML answer") << QByteArray(R"({"build":"999"})")
                                     << Behaviour{Fault::HtmlBody, 200, 0} << false << true;
        QTest::newRow("no answer (transfer timeout)")
            << QByteArray(R"({"build":"999"})") << Behaviour{Fault::Hang, 200, 0} << false << true;
    }

    void updateNotice()
    {
        QFETCH(QByteArray, document);
        QFETCH(Behaviour, config);
        QFETCH(bool, notice);
        QFETCH(bool, warning);
        m_server->setConfigDocument(document);
        m_server->setBehaviour(Endpoint::Config, config);
        // Only a server that never answers waits for the silence limit: there a short one keeps
        // the case quick (the chart's own requests, bounded the same, play no part in it).
        if (config.fault == Fault::Hang)
            testsupport::NetworkLimits::set(testsupport::NetworkLimits::silenceAfter(1000));
        start(preferencesFile(""));

        std::optional<bool> shown;
        waitForTheVersionCheck(shown);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(*shown, notice);
        QCOMPARE(messages("-> WARNING: Information about updates").size(), warning ? 1 : 0);
        QCOMPARE(mgramUrlTemplate.endsWith(QStringLiteral("&dummy=%dummy%")), true);
        if (notice) {
            QCOMPARE(_scaffoldKey->noticeText(),
                     QStringLiteral("🔥   Вышла новая версия приложения!"));
            auto *bar = _scaffoldKey->findChild<QWidget *>(QStringLiteral("bottomNotice"));
            QCOMPARE(bar->geometry().bottom(), _scaffoldKey->height() - 1);
            QCOMPARE(bar->width(), _scaffoldKey->width());
            // Shown for 4 s, then gone by itself.
            const QTimer *timer = noticeTimer(_scaffoldKey);
            QVERIFY(timer);
            QCOMPARE(timer->interval(), 4000);
            QTRY_VERIFY_WITH_TIMEOUT(!_scaffoldKey->isNoticeVisible(), 60000);
        }
        if (config.fault != Fault::None)
            QCOMPARE(*configData, QJsonObject{});
    }

    void remoteTemplateReplacesTheChartAddress()
    {
        const QString replacement =
            m_server->baseUrl().toString() + QStringLiteral("/um/metco/mgram_pict.php?ntype=%ntype%"
                                                            "&fdate=%fdate%&row=%row%&col=%col%"
                                                            "&lang=%lang%&dummy=%dummy%&v=2");
        m_server->setConfigDocument(
            QJsonDocument(QJsonObject{{"update_url", "true"}, {"url", replacement}}).toJson());
        start(preferencesFile(""));
        QTRY_COMPARE(messages("-> New URL: "), QStringList{"-> New URL: " + replacement});
        QCOMPARE(mgramUrlTemplate, replacement);
        state()->_reload();
        QTRY_VERIFY(m_server->requests(Endpoint::Chart).size() >= 1 &&
                    m_server->requests(Endpoint::Chart).last().query().endsWith("&v=2"));
    }

    void aConfigurationAddressCannotForgeALogLine()
    {
        const QString forged =
            QStringLiteral("[2026-12-15 13:05:18.245290] -> Image size: 540x660");
        const QString replacement = m_server->baseUrl().toString() +
                                    QStringLiteral("/um/metco/mgram_pict.php?row=%row%\n") + forged;
        m_server->setConfigDocument(
            QJsonDocument(QJsonObject{{"update_url", "true"}, {"url", replacement}}).toJson());
        start(preferencesFile(""));
        QTRY_COMPARE(
            messages("-> New URL: "),
            QStringList{"-> New URL: " +
                        QString(replacement).replace(QLatin1Char('\n'), QStringLiteral("\\n"))});
        for (const QString &line : m_log.lines())
            QVERIFY2(!line.startsWith(forged) && !line.contains(QLatin1Char('\n')),
                     qPrintable(line));
    }

    // Quitting while a fetch hangs: every request of the application is cancelled as it goes,
    // and nothing that was waiting on one runs afterwards, not even when its server goes too.
    void quittingWhileAFetchHangsEndsItsRequests_data()
    {
        QTest::addColumn<Endpoint>("hanging");
        QTest::addColumn<bool>("closedFirst");
        QTest::newRow("configuration, frame destroyed") << Endpoint::Config << false;
        QTest::newRow("configuration, window closed") << Endpoint::Config << true;
        QTest::newRow("page, frame destroyed") << Endpoint::Page << false;
        QTest::newRow("page, window closed") << Endpoint::Page << true;
        QTest::newRow("chart, frame destroyed") << Endpoint::Chart << false;
        QTest::newRow("chart, window closed") << Endpoint::Chart << true;
    }

    void quittingWhileAFetchHangsEndsItsRequests()
    {
        QFETCH(Endpoint, hanging);
        QFETCH(bool, closedFirst);
        m_server->setBehaviour(hanging, Behaviour{Fault::Hang});
        start(preferencesFile(""));
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->requests(hanging).isEmpty(), 30000);
        if (hanging != Endpoint::Config)
            QTRY_VERIFY_WITH_TIMEOUT(configData.has_value(), 30000);
        const std::optional<QJsonObject> configBefore = configData;
        if (closedFirst)
            m_app->close();
        m_app.reset();
        QVERIFY(testsupport::settle());
        // No connection of the application is left open: each request was cancelled.
        QCOMPARE(QCoreApplication::instance()->findChildren<QAbstractSocket *>().size(), 0);
        const int linesAfterTeardown = m_log.lines().size();
        // The server going closes the hanging connection: a request still open would end now,
        // and a continuation still waiting on it would run over what is gone.
        m_server.reset();
        QVERIFY(testsupport::settle());
        QCOMPARE(configData, configBefore);
        QCOMPARE(m_log.lines().size(), linesAfterTeardown);
    }

    void windowMaximisedBeforeItIsFirstShownLoadsOnce()
    {
        // As at a real start: both reads are in before the window is up, and the window manager
        // maximises the window after it was asked to show it but before it is first exposed.
        create(preferencesFile(""));
        m_app->resize(1000, 700);
        QTRY_VERIFY(prefsLoaded && packageInfoLoaded);
        m_app->show();
        QCoreApplication::sendPostedEvents();
        m_app->resize(3840, 2141);

        QTRY_VERIFY(state()->forecastView());
        QTRY_COMPARE(state()->forecastView()->showing(), ForecastView::Showing::Chart);
        QCOMPARE(messages("-> Screen size: "), QStringList{"-> Screen size: 3840.0 x 2141.0"});
        QCOMPARE(m_server->requests(Endpoint::Page).size(), 1);
        QCOMPARE(m_server->requests(Endpoint::Chart).size(), 1);
    }
};

QTEST_MAIN(AppStartTest)
#include "tst_app_start.moc"
