// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The application against an in-process stand-in, with a preference file of the test's own, the
// log collected and the application's own network limits; shared by the widget tests that go
// through the whole home screen.

#include "core/appstate.h"
#include "core/global.h"
#include "forecast/forecastview.h"
#include "home/myhomepage.h"
#include "myapp.h"
#include "standinserver.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <optional>

class AppFixture
{
public:
    testsupport::LogCapture log;
    /// The limits of every request: the application's own unless a test shortens them.
    std::optional<testsupport::NetworkLimits> limits;
    std::unique_ptr<standin::StandInServer> server;
    std::unique_ptr<nubeska::MyApp> app;
    /// The chart store of the test; empty at the start of every test.
    QString chartStoreDirectory;
    /// Where the application finds the services, when not at the stand-in.
    QUrl serviceUrl;

    /// Call from init(): fresh state, log and stand-in.
    void init()
    {
        nubeska::resetAppState();
        log.clear();
        limits.emplace();
        chartStoreDirectory = freshPath(QStringLiteral("charts"));
        serviceUrl.clear();
        standin::Options options;
        options.port = 0;
        server = std::make_unique<standin::StandInServer>(options);
        QVERIFY(server->listen());
    }

    /// Call from cleanup(). The last chart load ends first: a client torn down under a pending
    /// request is the network layer's business, not these tests'. Everything is torn down
    /// whether it ends or not.
    void cleanup()
    {
        const auto loading = [this] {
            return app && state()->forecastView() &&
                   state()->forecastView()->showing() == nubeska::ForecastView::Showing::Loading;
        };
        const bool loadEnded = QTest::qWaitFor([&loading] { return !loading(); }, 30000);
        app.reset();
        server.reset();
        limits.reset();
        QVERIFY2(loadEnded, "the last chart load never ended");
    }

    /// A new preference file holding `ini`.
    QString preferencesFile(const QByteArray &ini)
    {
        const QString path = m_dir.filePath(QStringLiteral("prefs%1.conf").arg(m_files++));
        testsupport::writeFile(path, ini);
        return path;
    }

    /// A path in the test's folder that nothing has used yet.
    QString freshPath(const QString &name)
    {
        return m_dir.filePath(name + QString::number(m_files++));
    }

    /// Starts the application and waits until the preferences, the package information and
    /// the city list are read, the first chart is requested and the screen is built. Check
    /// QTest::currentTestFailed() afterwards.
    void start(const QString &prefsPath, const QString &citiesFile = {}, QSize size = {480, 800})
    {
        const QString base = (serviceUrl.isEmpty() ? server->baseUrl() : serviceUrl).toString();
        const QString defaults = nubeska::defaultMgramUrlTemplate();
        nubeska::mgramUrlTemplate = base + defaults.mid(defaults.indexOf(QStringLiteral("/um/")));
        nubeska::MyApp::Options options;
        options.configBaseUrl = base;
        options.citiesFile = citiesFile;
        options.home.forecastBaseUrl = base;
        options.home.preferencesFile = prefsPath;
        options.home.chartStoreDirectory = chartStoreDirectory;
        app = std::make_unique<nubeska::MyApp>(options);
        app->resize(size);
        app->show();
        QVERIFY(QTest::qWaitForWindowActive(app.get()));
        QTRY_VERIFY(nubeska::prefsLoaded && nubeska::packageInfoLoaded);
        if (serviceUrl.isEmpty())
            QTRY_VERIFY(!server->requests(standin::Endpoint::Page).isEmpty());
        else
            QTRY_VERIFY(!messages(QStringLiteral("-> getPage(")).isEmpty());
        QTRY_VERIFY(!state()->isBuildPending());
    }

    [[nodiscard]] nubeska::MyHomePageState *state() const { return app->homePage()->state(); }

    /// The messages (without time stamps) of the log lines that begin with `prefix`.
    [[nodiscard]] QStringList messages(const QString &prefix) const { return log.messages(prefix); }

    /// The lines written without a time stamp, as written.
    [[nodiscard]] QStringList plainLines() const { return log.plainLines(); }

    /// The page requests made so far, as query texts.
    [[nodiscard]] QStringList pageQueries() const
    {
        QStringList queries;
        for (const QUrl &url : server->requests(standin::Endpoint::Page))
            queries << url.query();
        return queries;
    }

private:
    QTemporaryDir m_dir;
    int m_files = 0;
};
