#include "core/preferencesstore.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace nubeska;

namespace {

/// Each fixture gets a file of its own: a path QSettings has not seen reads like a new process.
class Fixture
{
public:
    QString file(const QByteArray &iniText)
    {
        const QString path = m_dir.filePath(QStringLiteral("prefs%1.conf").arg(m_count++));
        testsupport::writeFile(path, iniText);
        return path;
    }

    QString copyOf(const QString &path)
    {
        const QString copy = m_dir.filePath(QStringLiteral("copy%1.conf").arg(m_count++));
        QFile::copy(path, copy);
        return copy;
    }

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};

} // namespace

class PreferencesStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void emptyStoreLoadsNothing()
    {
        Fixture fixture;
        const StoredPreferences stored = PreferencesStore(fixture.file("")).read();
        QVERIFY(!stored.id && !stored.city && !stored.row && !stored.col && !stored.adv);
        QVERIFY(stored.favorites.isEmpty());
        QVERIFY(stored.invalidKeys.isEmpty());
        QCOMPARE(PreferencesStore::loadLogMessage(stored),
                 "-> _loadPreferences(): null, null, null, null, null, []");
    }

    void roundTripThroughTheFileAsText()
    {
        Fixture fixture;
        const QString path = fixture.file("");
        PreferencesStore(path).write({5,
                                      QStringLiteral("Брест (РБ)"),
                                      QStringLiteral("407"),
                                      QStringLiteral("295"),
                                      true,
                                      {3, 17}});

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains("id=5\n"), text.constData());
        QVERIFY2(text.contains("adv=true\n"), text.constData());
        QVERIFY2(text.contains("favorites=\"[3,17]\"\n"), text.constData());

        // Read back as another process would: from the text alone.
        const StoredPreferences stored = PreferencesStore(fixture.copyOf(path)).read();
        QCOMPARE(stored.id, std::optional<qint64>(5));
        QCOMPARE(stored.city, std::optional<QString>(QStringLiteral("Брест (РБ)")));
        QCOMPARE(stored.row, std::optional<QString>(QStringLiteral("407")));
        QCOMPARE(stored.col, std::optional<QString>(QStringLiteral("295")));
        QCOMPARE(stored.adv, std::optional<bool>(true));
        QCOMPARE(stored.favorites, (QList<qint64>{3, 17}));
        QCOMPARE(PreferencesStore::loadLogMessage(stored),
                 "-> _loadPreferences(): 5, Брест (РБ), 407, 295, true, [3, 17]");
    }

    void handWrittenFile()
    {
        // Unquoted commas make QSettings hand back a list; the values are still understood.
        Fixture fixture;
        const StoredPreferences stored =
            PreferencesStore(
                fixture.file(
                    "id=18\ncity=Brest, RB\nrow=407\ncol=295\nadv=false\nfavorites=[5,9]\n"))
                .read();
        QCOMPARE(stored.id, std::optional<qint64>(18));
        QCOMPARE(stored.city, std::optional<QString>(QStringLiteral("Brest, RB")));
        QCOMPARE(stored.adv, std::optional<bool>(false));
        QCOMPARE(stored.favorites, (QList<qint64>{5, 9}));
    }

    void onlyFavoritesStored()
    {
        Fixture fixture;
        const StoredPreferences stored =
            PreferencesStore(fixture.file("favorites=\"[5,9]\"\n")).read();
        QCOMPARE(PreferencesStore::loadLogMessage(stored),
                 "-> _loadPreferences(): null, null, null, null, null, [5, 9]");
    }

    void wrongTypesCountAsAbsent_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("invalidKeys");
        QTest::newRow("id not an integer") << QByteArray("id=five\ncity=X\n") << QStringList{"id"};
        QTest::newRow("id fractional") << QByteArray("id=1.5\n") << QStringList{"id"};
        QTest::newRow("adv not a boolean") << QByteArray("adv=yes\n") << QStringList{"adv"};
        QTest::newRow("adv in capitals") << QByteArray("adv=TRUE\n") << QStringList{"adv"};
        QTest::newRow("favorites not JSON")
            << QByteArray("favorites=garbage\n") << QStringList{"favorites"};
        QTest::newRow("favorites an object")
            << QByteArray("favorites=\"{\\\"a\\\":1}\"\n") << QStringList{"favorites"};
        QTest::newRow("favorites with text")
            << QByteArray("favorites=\"[1,\\\"x\\\"]\"\n") << QStringList{"favorites"};
        QTest::newRow("favorites fractional")
            << QByteArray("favorites=\"[1.5]\"\n") << QStringList{"favorites"};
        QTest::newRow("all garbage") << QByteArray("id=x\nadv=2\nfavorites=[[1]]\ncity=C\n")
                                     << QStringList{"id", "adv", "favorites"};
    }

    void wrongTypesCountAsAbsent()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, invalidKeys);
        Fixture fixture;
        const StoredPreferences stored = PreferencesStore(fixture.file(ini)).read();
        QCOMPARE(stored.invalidKeys, invalidKeys);
        if (invalidKeys.contains(QStringLiteral("id")))
            QVERIFY(!stored.id);
        if (invalidKeys.contains(QStringLiteral("adv")))
            QVERIFY(!stored.adv);
        if (invalidKeys.contains(QStringLiteral("favorites")))
            QVERIFY(stored.favorites.isEmpty());
        // The other keys still load.
        if (ini.contains("city=C"))
            QCOMPARE(stored.city, std::optional<QString>(QStringLiteral("C")));
    }

    void saveLogLine_data()
    {
        QTest::addColumn<bool>("adv");
        QTest::addColumn<QList<qint64>>("favorites");
        QTest::addColumn<QString>("expected");
        QTest::newRow("banner removed, two favourites")
            << true << QList<qint64>{3, 17}
            << "_savePreferences(): Калининград (РФ), 339, 241, true, [3, 17]";
        QTest::newRow("no favourites")
            << false << QList<qint64>{}
            << "_savePreferences(): Калининград (РФ), 339, 241, false, []";
    }

    void saveLogLine()
    {
        QFETCH(bool, adv);
        QFETCH(QList<qint64>, favorites);
        QFETCH(QString, expected);
        const PreferenceValues values{42,
                                      QStringLiteral("Калининград (РФ)"),
                                      QStringLiteral("339"),
                                      QStringLiteral("241"),
                                      adv,
                                      favorites};
        QCOMPARE(PreferencesStore::saveLogMessage(values), expected);
    }

    void emptyFavoritesAreStoredAsEmptyArray()
    {
        Fixture fixture;
        const QString path = fixture.file("");
        PreferencesStore(path).write(
            {1, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2"), false, {}});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("favorites=[]\n"));
        QCOMPARE(PreferencesStore(fixture.copyOf(path)).read().favorites, QList<qint64>{});
    }
};

QTEST_GUILESS_MAIN(PreferencesStoreTest)
#include "tst_preferences_store.moc"
