#include "data/files.h"
#include "data/storage.h"
#include "support/pgserver.h"
#include "support/workdir.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <bit>
#include <limits>
#include <sqlite3.h>

// The storage drivers over real files in a temporary working directory, or over the tables of
// a throw-away PostgreSQL server: every case runs once per driver. The two-process cases run
// this same program again as the "other user" (see main below).
static PgTestServer &server()
{
    static PgTestServer s;
    return s;
}

// Runs `sql` on a SQLite file past the driver; `first` takes the first column of a row read.
static bool execOn(const QString &path, const char *sql, int *first = nullptr)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const auto take = [](void *to, int, char **values, char **) { return *static_cast<int *>(to) = atoi(values[0]), 0; };
    const int rc = sqlite3_exec(db, sql, first ? +take : nullptr, first, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// Overwrites the first page of the second key's index.
static bool garbleKey(const QString &path)
{
    QFile file(path);
    int root = 0;
    if (!execOn(path, "SELECT rootpage FROM sqlite_master WHERE name='key2'", &root) || root <= 1 || !file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray head = file.read(100);
    const int pageSize = (quint8(head[16]) << 8) | quint8(head[17]);
    file.seek(qint64(root - 1) * pageSize);
    return file.write(QByteArray(pageSize, '\x5A')) == pageSize;
}

static void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}
static void writeIni(const QString &dir, const QString &connection)
{
    writeFile(databaseIniPath(dir), "connection = " + connection.toUtf8() + "\n");
}

class TestDataFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    static bool onServer()
    {
        QFETCH_GLOBAL(QString, driver);
        return driver == QLatin1String("PostgreSQL");
    }
    static void openFresh(DataFile &f)
    {
        if (f.isOpen())
            f.close();
        QFile::remove(f.diskName());
        if (onServer())
            QVERIFY(server().exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(f.name())));
        QCOMPARE(f.create(), FileError::None);
        QCOMPARE(f.open(), FileError::None);
    }
    static void addSplit(LONG num, const QString &name)
    {
        SPL = SplitRecord();
        SPL.NUM = num;
        QCOMPARE(SPL.NAIMEN.set(name), StoreResult::Ok);
        QCOMPARE(files::SPLIT.add(), FileError::None);
    }
    static QStringList splitNames(int order, bool backward = false)
    {
        QStringList out;
        files::SPLIT.setOrder(order);
        while ((backward ? files::SPLIT.previous() : files::SPLIT.next()) == FileError::None)
            out << SPL.NAIMEN.text();
        return out;
    }
    QProcess *otherUser(const QStringList &args)
    {
        auto *p = new QProcess(this);
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments(QStringList{QStringLiteral("--other-user"), m_dir.path()} + args);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start();
        return p;
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("SQLite") << QStringLiteral("SQLite");
        QTest::newRow("PostgreSQL") << QStringLiteral("PostgreSQL");
    }
    void initTestCase()
    {
        useWorkdir(m_dir);
    }
    void init()
    {
        QFile::remove(databaseIniPath(m_dir.path()));
        if (!onServer())
            return;
        QString error;
        QVERIFY2(server().start(&error), qPrintable(error));
        writeIni(m_dir.path(), server().connection());
    }
    void cleanupTestCase()
    {
        QFile::remove(databaseIniPath(m_dir.path()));
        server().stop();
    }

    void namesOrderCyrillicWithoutCaseAndBothWays()
    {
        openFresh(files::SPLIT);
        const QStringList typed{"щебень гранитный", "Ёлочный", "ЕЛЬ", "Жёлтый", "", "Basalt", "Щебень Гранитный", "абрикос"};
        for (int i = 0; i < typed.size(); ++i)
            addSplit(100 - i, typed[i]);
        const QStringList byName{"", "Basalt", "абрикос", "ЕЛЬ", "Ёлочный", "Жёлтый", "щебень гранитный", "Щебень Гранитный"};
        QCOMPARE(splitNames(files::key::SPL_KEYNAME), byName);
        QCOMPARE(splitNames(files::key::SPL_KEYNAME, true), QStringList(byName.rbegin(), byName.rend()));

        // Set to a key value: the first name at or after "е" (any case), then back before it.
        files::SPLIT.setOrder(files::key::SPL_KEYNAME);
        SPL.NAIMEN = QStringLiteral("е");
        files::SPLIT.setToKeyValue();
        QCOMPARE(files::SPLIT.next(), FileError::None);
        QCOMPARE(SPL.NAIMEN.text(), QStringLiteral("ЕЛЬ"));
        SPL.NAIMEN = QStringLiteral("е");
        files::SPLIT.setToKeyValue();
        QCOMPARE(files::SPLIT.previous(), FileError::None);
        QCOMPARE(SPL.NAIMEN.text(), QStringLiteral("абрикос"));

        // Get by key: the first record with that name, in any case.
        SPL.NAIMEN = QStringLiteral("ЩЕБЕНЬ ГРАНИТНЫЙ");
        QCOMPARE(files::SPLIT.get(files::key::SPL_KEYNAME), FileError::None);
        QCOMPARE(SPL.NUM, 100);
        files::SPLIT.close();
    }

    void descendingKeysDuplicatesAndZeroInUniqueKeys()
    {
        openFresh(files::GUR);
        struct G { double number; const char *tip; LONG date; };
        const G rows[] = {{5, "А", 10}, {0, "Б", 30}, {7, "А", 20}, {0, "Б", 20}, {2, "В", 40}, {0, "А", 10}};
        for (auto &r : rows) {
            GUR = GurRecord();
            GUR.NUMBER = r.number;
            GUR.TIP_SM = QString::fromUtf8(r.tip);
            GUR.DATE = r.date;
            QCOMPARE(files::GUR.add(), FileError::None);
        }
        auto listed = [](int key) {
            QStringList out;
            files::GUR.setOrder(key);
            while (files::GUR.next() == FileError::None)
                out << GUR.TIP_SM.text() + QString::number(GUR.NUMBER) + QLatin1Char('/') + QString::number(GUR.DATE);
            return out;
        };
        // Newest first; zero numbers are listed too, after the others.
        QCOMPARE(listed(files::key::GUR_KEYNUMBER),
                 QStringList({"А7/20", "А5/10", "В2/40", "Б0/30", "Б0/20", "А0/10"}));
        // Type descending, then number ascending.
        QCOMPARE(listed(files::key::GUR_KEYTIPNUM),
                 QStringList({"В2/40", "Б0/30", "Б0/20", "А0/10", "А5/10", "А7/20"}));

        // A unique key refuses a second nonzero value but takes any number of zeros.
        GUR = GurRecord();
        GUR.NUMBER = 7;
        QCOMPARE(files::GUR.add(), FileError::DuplicateKey);
        GUR.NUMBER = 0;
        QCOMPARE(files::GUR.add(), FileError::None);
        QCOMPARE(files::GUR.recordCount(), qint64(7));

        // A change into a taken number is refused and leaves the stored record as it was.
        GUR.NUMBER = 5;
        QCOMPARE(files::GUR.put(), FileError::DuplicateKey);
        Position p = files::GUR.position();
        QCOMPARE(files::GUR.fetch(p), FileError::None);
        QCOMPARE(GUR.NUMBER, 0.0);
        files::GUR.close();
    }

    void positionsRefindTheirRecordAfterInsertsAndDeletes()
    {
        openFresh(files::SPLIT);
        for (int i = 0; i < 50; ++i)
            addSplit(i % 5, QStringLiteral("Щебень %1").arg(i % 3));
        files::SPLIT.setOrder(files::key::SPL_KEYNUM);
        for (int i = 0; i < 23; ++i)
            QCOMPARE(files::SPLIT.next(), FileError::None);
        Position marked = files::SPLIT.position();
        const SplitRecord seen = SPL;
        // Neighbours with the same key value come and go.
        for (int i = 0; i < 10; ++i)
            addSplit(seen.NUM, seen.NAIMEN.text());
        files::SPLIT.setOrder(files::key::SPL_KEYNUM);
        int deleted = 0;
        while (files::SPLIT.next() == FileError::None && deleted < 8)
            if (files::SPLIT.position() != marked && SPL.NUM == seen.NUM) {
                QCOMPARE(files::SPLIT.remove(), FileError::None);
                ++deleted;
            }
        QCOMPARE(files::SPLIT.fetch(marked), FileError::None);
        QCOMPARE(files::SPLIT.position(), marked);
        QCOMPARE(SPL.NAIMEN, seen.NAIMEN);

        // Continuing from the position reads that record first.
        QCOMPARE(files::SPLIT.setToPosition(marked), FileError::None);
        QCOMPARE(files::SPLIT.next(), FileError::None);
        QCOMPARE(files::SPLIT.position(), marked);

        QCOMPARE(files::SPLIT.remove(), FileError::None);
        QCOMPARE(files::SPLIT.fetch(marked), FileError::RecordNotFound);
        files::SPLIT.close();
    }

    void dbaseFileCreatesOpensAndKeepsItsNumbers()
    {
        if (onServer())
            QSKIP("the dBase file stays a file in the working directory");
        DataFile &f = files::DBZRN;
        QFile::remove(f.diskName());
        QCOMPARE(f.open(), FileError::NotFound);
        QCOMPARE(f.create(), FileError::None);
        QCOMPARE(f.open(), FileError::None);
        DBZ.MZRN = 12.5;
        QCOMPARE(f.add(), FileError::None);
        f.close();
        QCOMPARE(f.open(), FileError::None);
        DBZ.MZRN = 0;
        QCOMPARE(f.next(), FileError::None);
        QCOMPARE(DBZ.MZRN, 12.5);
        f.close();
        writeFile(f.diskName(), "not a table");
        QCOMPARE(f.open(), FileError::InvalidFile);
    }

    void changeWatchRefusesToOverwriteAnotherProcesssWrite()
    {
        openFresh(files::SPLIT);
        addSplit(1, QStringLiteral("Гранит"));
        files::SPLIT.setOrder(files::key::SPL_KEYNUM);
        QCOMPARE(files::SPLIT.next(), FileError::None);
        QVERIFY(!files::SPLIT.changedElsewhere());

        QProcess *other = otherUser({QStringLiteral("rename"), QStringLiteral("Диабаз")});
        QVERIFY(other->waitForFinished(10000));
        QCOMPARE(other->exitCode(), 0);

        QVERIFY(QTest::qWaitFor([] { return files::SPLIT.changedElsewhere(); }, 3000)); // a server's notice may come a moment later
        SPL.NAIMEN = QStringLiteral("Габбро");
        QCOMPARE(files::SPLIT.put(), FileError::ChangedByOther);
        QCOMPARE(files::SPLIT.remove(), FileError::ChangedByOther);
        QCOMPARE(files::SPLIT.fetch(files::SPLIT.position()), FileError::None);
        QCOMPARE(SPL.NAIMEN.text(), QStringLiteral("Диабаз"));
        SPL.NAIMEN = QStringLiteral("Габбро"); // now based on the other's version
        QCOMPARE(files::SPLIT.put(), FileError::None);
        files::SPLIT.close();
    }

    void transactionGivesUpAfterTwoSecondsWhenAnotherProcessWrites()
    {
        openFresh(files::SPLIT);
        QProcess *other = otherUser({QStringLiteral("hold"), QStringLiteral("4000")});
        QVERIFY(other->waitForReadyRead(10000)); // "holding" once its transaction is open
        QElapsedTimer t;
        t.start();
        QCOMPARE(files::SPLIT.begin(), FileError::Busy);
        qint64 waited = t.elapsed();
        QVERIFY2(waited >= 1900 && waited < 3800, qPrintable(QString::number(waited)));
        // Reads still see the committed state meanwhile.
        QCOMPARE(files::SPLIT.recordCount(), qint64(0));
        QVERIFY(other->waitForFinished(10000));
        QCOMPARE(files::SPLIT.begin(), FileError::None);
        addSplit(2, QStringLiteral("Известняк"));
        QCOMPARE(files::SPLIT.rollback(), FileError::None);
        QCOMPARE(files::SPLIT.recordCount(), qint64(1)); // the other's record, not ours
        files::SPLIT.close();
    }

    // A record deleted here must not come back under its id: a station still holding it (same
    // id, same version) would otherwise write over, or delete, the record added after it.
    void deletedIdsAreNeverGivenAgain_data()
    {
        QTest::addColumn<QString>("history");
        QTest::newRow("new file") << QString();
        QTest::newRow("file made before ids were kept") << QStringLiteral("older");
        QTest::newRow("keys rebuilt after the delete") << QStringLiteral("rebuilt");
    }
    void deletedIdsAreNeverGivenAgain()
    {
        QFETCH(QString, history);
        if (onServer() && history == QLatin1String("older"))
            QSKIP("no older tables on a server");
        DataFile &f = files::SPLIT;
        openFresh(f);
        for (int i = 1; i <= 3; ++i)
            addSplit(i, QStringLiteral("Щебень %1").arg(i));
        f.close();
        if (history == QLatin1String("older"))
            QVERIFY(execOn(f.diskName(), "DROP TRIGGER IF EXISTS idmark_add; DROP TABLE IF EXISTS idmark;"));
        QCOMPARE(f.open(), FileError::None);
        f.setOrder(DataFile::PhysicalOrder);
        f.setToEnd();
        QCOMPARE(f.previous(), FileError::None);
        const DataFile::ReadState stale = f.readState(); // what the other station still holds
        QCOMPARE(f.remove(), FileError::None);
        f.close();
        if (history == QLatin1String("rebuilt"))
            QCOMPARE(f.rebuildKeys(), FileError::None);
        QCOMPARE(f.open(), FileError::None);
        addSplit(4, QStringLiteral("Новый"));
        const Position added = f.position();
        QVERIFY(added.id > stale.position.id);

        f.restoreReadState(stale);
        SPL.NAIMEN = QStringLiteral("Устаревший");
        QCOMPARE(f.put(), FileError::ChangedByOther);
        QCOMPARE(f.remove(), FileError::ChangedByOther);
        QCOMPARE(f.fetch(added), FileError::None);
        QCOMPARE(SPL.NAIMEN.text(), QStringLiteral("Новый"));
        QCOMPARE(f.recordCount(), qint64(3));
        f.close();
    }

    // Two stations numbering at once: the other one holds its numbered, not yet committed
    // record while this one numbers. A list's filter does not hide the highest number.
    void autoNumbersAreNeverTakenTwice()
    {
        DataFile &f = files::ZR3N;
        openFresh(f);
        const int anum = f.desc().columnIndex(QStringLiteral("ANUM"));
        for (int i = 0; i < 2; ++i) {
            ZR3 = Zr3nRecord();
            QCOMPARE(f.addNumbered(files::key::ZR3_KEYNUM, anum), FileError::None);
        }
        QCOMPARE(ZR3.ANUM, 2.0);
        QProcess *other = otherUser({QStringLiteral("number"), QStringLiteral("800")});
        QVERIFY(other->waitForReadyRead(10000)); // "holding" its number 3
        ZR3 = Zr3nRecord();
        ZR3.LAND = QStringLiteral("Германия");
        QCOMPARE(f.addNumbered(files::key::ZR3_KEYNUM, anum), FileError::None);
        QCOMPARE(ZR3.ANUM, 4.0);
        QCOMPARE(ZR3.LAND.text(), QStringLiteral("Германия"));
        QVERIFY(other->waitForFinished(10000));
        QCOMPARE(other->exitCode(), 0);

        f.setFilter([] { return ZR3.ANUM < 2; });
        ZR3 = Zr3nRecord();
        QCOMPARE(f.addNumbered(files::key::ZR3_KEYNUM, anum), FileError::None);
        QCOMPARE(ZR3.ANUM, 5.0);
        f.setFilter({});
        QList<double> numbers;
        f.setOrder(files::key::ZR3_KEYNUM);
        while (f.next() == FileError::None)
            numbers << ZR3.ANUM;
        QCOMPARE(numbers, QList<double>({1, 2, 3, 4, 5}));
        f.close();
    }

    // A damaged key in a file too big for the full check on every open is still found: on the
    // program's first open of the file, and after a read fails on it.
    void damagedKeyOfABigFileIsFound_data()
    {
        QTest::addColumn<bool>("firstOpenOfTheRun");
        QTest::newRow("first open of the run") << true;
        QTest::newRow("read failed in this run") << false;
    }
    void damagedKeyOfABigFileIsFound()
    {
        QFETCH(bool, firstOpenOfTheRun);
        if (onServer())
            QSKIP("damaged SQLite pages; the server's faults are checked in serverFaults...");
        DataFile &f = files::NORMA;
        openFresh(f);
        const QString filler(40, QChar(0x0416));
        int records = 0;
        QCOMPARE(f.begin(), FileError::None);
        for (; records < 20000; ++records) {
            NOR = NormaRecord();
            NOR.NUM = records;
            NOR.TYPASPH = (QStringLiteral("тип %1 ").arg(records % 97) + filler).left(20);
            for (auto &sieve : NOR.DNORM2)
                for (auto &limit : sieve)
                    limit = records + 0.25;
            QCOMPARE(f.add(), FileError::None);
        }
        QCOMPARE(f.commit(), FileError::None);
        f.close();
        QVERIFY2(QFileInfo(f.diskName()).size() > 4 * 1024 * 1024, "too small to be spared the full check");
        QCOMPARE(f.open(), FileError::None); // checked once in this run
        f.close();

        QVERIFY(garbleKey(f.diskName()));

        if (firstOpenOfTheRun) {
            QProcess *other = otherUser({QStringLiteral("open-norma")});
            QVERIFY(other->waitForFinished(30000));
            QCOMPARE(other->exitCode(), int(FileError::InvalidKeyFile));
        } else {
            QCOMPARE(f.open(), FileError::None); // already checked in this run: not again
            f.setOrder(files::key::NOR_KEYTYP);
            FileError e;
            while ((e = f.next()) == FileError::None) {}
            QCOMPARE(e, FileError::InvalidKeyFile);
            NOR = NormaRecord();
            NOR.NUM = -1;
            QCOMPARE(f.add(), FileError::InvalidKeyFile); // not written into a damaged key
            f.close();
            QCOMPARE(f.open(), FileError::InvalidKeyFile);
        }
        QCOMPARE(f.rebuildKeys(), FileError::None);
        QCOMPARE(f.open(), FileError::None);
        f.setOrder(files::key::NOR_KEYTYP);
        int n = 0;
        while (f.next() == FileError::None)
            ++n;
        QCOMPARE(n, records);
        f.close();
    }

    // Two stations adding one to the same record, each re-reading when the other wrote first:
    // no increment is lost. ASPHALT_INTERLEAVINGS sets how many increments in all (100).
    void twoProcessesChangingOneRecordLoseNoUpdate()
    {
        openFresh(files::SPLIT);
        addSplit(0, QStringLiteral("Счётчик"));
        files::SPLIT.close();
        const int asked = qEnvironmentVariableIntValue("ASPHALT_INTERLEAVINGS");
        const int total = asked > 1 ? asked / 2 * 2 : 100;
        const QString each = QString::number(total / 2);
        QElapsedTimer t;
        t.start();
        QProcess *a = otherUser({QStringLiteral("increment"), each});
        QProcess *b = otherUser({QStringLiteral("increment"), each});
        QVERIFY(a->waitForReadyRead(10000) && b->waitForReadyRead(10000)); // both have read the record
        a->readLine();
        b->readLine();
        a->write("go\n"); // at once
        b->write("go\n");
        QVERIFY(a->waitForBytesWritten(10000) && b->waitForBytesWritten(10000));
        QVERIFY(a->waitForFinished(120000) && b->waitForFinished(120000));
        QCOMPARE(a->exitCode(), 0);
        QCOMPARE(b->exitCode(), 0);
        QCOMPARE(files::SPLIT.open(), FileError::None);
        QCOMPARE(files::SPLIT.next(), FileError::None);
        QCOMPARE(SPL.NUM, LONG(total));
        const int retried = a->readAllStandardOutput().trimmed().toInt() + b->readAllStandardOutput().trimmed().toInt();
        qInfo("%d increments by two processes in %lld ms, %d refused as changed by the other, none lost", total,
              t.elapsed(), retried);
        files::SPLIT.close();
    }

    // The server's own faults: a lost connection is a clear error and the next call reconnects (a
    // commit cut off: tst_pg_cut); a missing key is an invalid key file that rebuilding repairs.
    void serverFaultsAreReportedAndRepaired()
    {
        if (!onServer())
            QSKIP("the SQLite file faults are checked above");
        const QString killAll = QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'asphalt'");
        DataFile &f = files::SPLIT;
        openFresh(f);
        addSplit(1, QStringLiteral("Гранит"));
        f.setOrder(files::key::SPL_KEYNUM);
        QCOMPARE(f.next(), FileError::None);
        QVERIFY(server().exec(killAll));
        SPL.NAIMEN = QStringLiteral("Диабаз");
        QCOMPARE(f.put(), FileError::FileSystem);
        QVERIFY2(currentError().driverMessage.startsWith(QStringLiteral("Нет связи с сервером")), qPrintable(currentError().driverMessage));
        QCOMPARE(f.put(), FileError::None); // reconnected
        QVERIFY(f.changedElsewhere()); // others' writes meanwhile were not heard: the lists read again
        QCOMPARE(f.fetch(f.readState().position), FileError::None);
        QCOMPARE(SPL.NAIMEN.text(), QStringLiteral("Диабаз"));
        f.close();

        QVERIFY(server().exec(QStringLiteral("DROP INDEX \"SPLIT_key2\"")));
        QCOMPARE(f.open(), FileError::InvalidKeyFile);
        QCOMPARE(f.rebuildKeys(), FileError::None);
        QCOMPARE(f.open(), FileError::None);
        f.close();
        QVERIFY(server().exec(QStringLiteral("ALTER TABLE \"SPLIT\" ADD COLUMN junk int")));
        QCOMPARE(f.open(), FileError::InvalidFile);
    }

    // A working directory copied into a database, all or nothing: a failure at the second file
    // takes back the first one's table and sequence. Then every record arrives with its id, and
    // the ids go on after the copied ones.
    void copyingADirectoryToTheServerIsAllOrNothing()
    {
        if (!onServer())
            QSKIP("copies SQLite files to the server");
        QTemporaryDir source;
        setDataDirectory(source.path());
        openFresh(files::SPLIT);
        for (int i = 1; i <= 3; ++i)
            addSplit(i, QStringLiteral("Щебень %1").arg(i));
        QCOMPARE(files::SPLIT.remove(), FileError::None); // the last: its id is not the highest now
        files::SPLIT.close();
        openFresh(files::GUR);
        files::GUR.close();
        setDataDirectory(m_dir.path());

        const QString db = QStringLiteral("copied");
        QVERIFY(server().exec(QStringLiteral("CREATE DATABASE copied")));
        QVERIFY(server().exec(QStringLiteral("CREATE TABLE \"SPLIT\"(x int)"), db));
        QString error;
        std::vector<CopyCount> counts;
        QVERIFY(!copyToServer(server().connection(db), source.path(), &counts, &error));
        QVERIFY2(error.startsWith(QLatin1String("SPLIT:")), qPrintable(error));
        QVERIFY(!server().exec(QStringLiteral("SELECT 1 FROM \"GUR\""), db));
        QVERIFY(!server().exec(QStringLiteral("SELECT nextval('\"GUR_id\"')"), db));
        QVERIFY(server().exec(QStringLiteral("DROP TABLE \"SPLIT\""), db));

        QVERIFY2(copyToServer(server().connection(db), source.path(), &counts, &error), qPrintable(error));
        QStringList said;
        for (auto &c : counts) said << QStringLiteral("%1 %2").arg(c.file).arg(c.records);
        QCOMPARE(said, QStringList({"GUR 0", "SPLIT 2"}));
        writeIni(m_dir.path(), server().connection(db));
        QCOMPARE(files::SPLIT.open(), FileError::None);
        files::SPLIT.setOrder(files::key::SPL_KEYNAME);
        QCOMPARE(files::SPLIT.next(), FileError::None);
        QCOMPARE(SPL.NAIMEN.text(), QStringLiteral("Щебень 1"));
        QCOMPARE(files::SPLIT.position().id, qint64(1));
        addSplit(4, QStringLiteral("Новый"));
        QVERIFY(files::SPLIT.position().id > 3); // not the id of the record deleted before the copy
        files::SPLIT.close();
    }

    // Texts and numbers arrive as they were: tabs, line ends and backslashes in the texts, the
    // extreme doubles to the last bit; and the copied rows, sort columns and blank unique keys
    // (NULL) included, are those the driver itself writes for the same records.
    void copyingKeepsTextsAndNumbersExactly()
    {
        if (!onServer())
            QSKIP("copies SQLite files to the server");
        const std::vector<std::pair<QByteArray, double>> cases{
            {"a\tb", std::numeric_limits<double>::max()},
            {"line\nnext\\", std::numeric_limits<double>::denorm_min()},
            {"back\\slash \\N", -0.0},
            {"cr\r\nlf", 0.1 + 0.2},
            {"\xD9\xE5\xE1\xE5\xED\xFC \xB9", -1.2345678901234567e-300}, // "Щебень №" in Windows-1251
            {"", std::numeric_limits<double>::lowest()},
            {" x", 0.0},
        };
        QTemporaryDir source;
        setDataDirectory(source.path());
        openFresh(files::SPLIT);
        openFresh(files::GUR);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SPL = SplitRecord();
            SPL.NUM = i % 2 ? std::numeric_limits<LONG>::max() : std::numeric_limits<LONG>::min();
            QCOMPARE(SPL.NAIMEN.setRaw(cases[i].first), StoreResult::Ok);
            SPL.PLOTN = cases[i].second;
            SPL.LEZHAD = -cases[i].second;
            QCOMPARE(files::SPLIT.add(), FileError::None);
            ::GUR = GurRecord();
            ::GUR.NUMBER = cases[i].second; // 0 and -0: blank, twice
            QCOMPARE(::GUR.OBEKT.setRaw(cases[i].first), StoreResult::Ok);
            QCOMPARE(files::GUR.add(), FileError::None);
        }
        auto rows = [](DataFile &f) { // doubles by their bits
            std::vector<Row> out;
            f.setOrder(DataFile::PhysicalOrder);
            while (f.next() == FileError::None) {
                Row r = f.buffer().save();
                for (auto &v : r)
                    if (auto *d = std::get_if<double>(&v))
                        v = QByteArray("double ") + QByteArray::number(std::bit_cast<quint64>(*d), 16);
                out.push_back(r);
            }
            return out;
        };
        const std::vector<Row> splits = rows(files::SPLIT), gurs = rows(files::GUR);
        QCOMPARE(splits.size(), cases.size());
        files::SPLIT.close();
        files::GUR.close();

        QTemporaryDir copied, direct;
        auto useDatabase = [&](const QTemporaryDir &dir, const QString &db) {
            writeIni(dir.path(), server().connection(db));
            setDataDirectory(dir.path());
        };
        QVERIFY(server().exec(QStringLiteral("CREATE DATABASE exact")));
        QVERIFY(server().exec(QStringLiteral("CREATE DATABASE direct")));
        QString error;
        QVERIFY2(copyToServer(server().connection(QStringLiteral("exact")), source.path(), nullptr, &error), qPrintable(error));
        useDatabase(copied, QStringLiteral("exact"));
        for (auto [file, original] : {std::pair{&files::SPLIT, &splits}, std::pair{&files::GUR, &gurs}}) {
            QCOMPARE(file->open(), FileError::None);
            QVERIFY(rows(*file) == *original);
            file->close();
        }
        useDatabase(direct, QStringLiteral("direct"));
        for (auto [file, original] : {std::pair{&files::SPLIT, &splits}, std::pair{&files::GUR, &gurs}}) {
            QCOMPARE(file->create(), FileError::None);
            QCOMPARE(file->open(), FileError::None);
            for (Row r : *original) {
                for (auto &v : r)
                    if (auto *b = std::get_if<QByteArray>(&v); b && b->startsWith("double "))
                        v = std::bit_cast<double>(b->mid(7).toULongLong(nullptr, 16));
                file->buffer().load(r);
                QCOMPARE(file->add(), FileError::None);
            }
            file->close();
        }
        auto table = [](const QString &db, const QString &name) { // without id and ver
            PGconn *c = PQconnectdb(server().connection(db).toUtf8().constData());
            PGresult *r = PQexec(c, QStringLiteral("SELECT * FROM \"%1\" ORDER BY id").arg(name).toUtf8().constData());
            QStringList out;
            for (int i = 0; i < PQntuples(r); ++i)
                for (int j = 2; j < PQnfields(r); ++j)
                    out << (PQgetisnull(r, i, j) ? QStringLiteral("NULL") : QString::fromUtf8(PQgetvalue(r, i, j)));
            PQclear(r);
            PQfinish(c);
            return out;
        };
        for (const char *name : {"SPLIT", "GUR"}) {
            const QStringList want = table(QStringLiteral("direct"), QLatin1String(name));
            QCOMPARE(want.contains(QStringLiteral("NULL")), name == QByteArray("GUR"));
            QCOMPARE(table(QStringLiteral("exact"), name), want);
        }
        setDataDirectory(m_dir.path());
    }

    // The working directory's database.ini: a connection string or a service; a password in
    // it is refused (the open fails, nothing is sent anywhere).
    void databaseIniChoosesTheServerAndRefusesAPassword_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("connection"); // empty: refused
        QTest::newRow("connection") << QByteArray("[database]\n connection = host=lab dbname=asphalt\n") << "host=lab dbname=asphalt";
        QTest::newRow("service") << QByteArray("# lab\nservice=asphalt\n") << "service=asphalt";
        QTest::newRow("password") << QByteArray("connection = host=lab password=secret\n") << QString();
        QTest::newRow("password in a URI") << QByteArray("connection = postgresql://lab:secret@server/asphalt\n") << QString();
        QTest::newRow("nothing") << QByteArray("# empty\n") << QString();
    }
    void databaseIniChoosesTheServerAndRefusesAPassword()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, connection);
        if (onServer())
            QSKIP("reads a file only");
        QTemporaryDir dir;
        writeFile(databaseIniPath(dir.path()), ini);
        const DatabaseChoice choice = databaseChoice(dir.path());
        QVERIFY(choice.server);
        QCOMPARE(choice.error.isEmpty() ? choice.connection : QString(), connection);
        if (connection.isEmpty()) {
            setDataDirectory(dir.path());
            QCOMPARE(files::SPLIT.open(), FileError::FileSystem);
            QVERIFY(currentError().driverMessage.contains(QLatin1String("database.ini")));
            setDataDirectory(m_dir.path());
        }
    }

};

// The other user: "rename NAME" renames the first crushed stone; "hold MS" keeps a write
// transaction open for MS milliseconds, "number MS" a numbered record; "increment N" adds one
// to the first record N times, reading it again when refused, and prints how often it was.
static int otherUserMain(const QStringList &args)
{
    setDataDirectory(args.value(0));
    const QString what = args.value(1);
    const auto holdThenCommit = [&args](DataFile &f) {
        fputs("holding\n", stdout);
        fflush(stdout);
        QThread::msleep(args.value(2).toULong());
        return f.commit() == FileError::None ? 0 : 4;
    };
    if (what == QLatin1String("open-norma"))
        return int(files::NORMA.open());
    if (what == QLatin1String("number")) {
        DataFile &f = files::ZR3N;
        ZR3 = Zr3nRecord();
        if (f.open() != FileError::None || f.begin() != FileError::None
            || f.addNumbered(files::key::ZR3_KEYNUM, f.desc().columnIndex(QStringLiteral("ANUM"))) != FileError::None || ZR3.ANUM != 3)
            return 2;
        return holdThenCommit(f);
    }
    DataFile &f = files::SPLIT;
    f.sendOption(QStringLiteral("Recover=10")); // the other incrementer may hold it
    if (f.open() != FileError::None)
        return 2;
    if (what == QLatin1String("hold")) {
        SPL = SplitRecord();
        SPL.NAIMEN = QStringLiteral("Чужой");
        if (f.begin() != FileError::None || f.add() != FileError::None)
            return 3;
        return holdThenCommit(f);
    }
    f.setOrder(files::key::SPL_KEYNUM);
    if (f.next() != FileError::None)
        return 3;
    if (what == QLatin1String("rename")) {
        SPL.NAIMEN = args.value(2);
        return f.put() == FileError::None ? 0 : 4;
    }
    fputs("ready\n", stdout); // "increment"
    fflush(stdout);
    char go[8];
    if (!fgets(go, sizeof go, stdin))
        return 6;
    int refused = 0;
    for (int done = 0, n = args.value(2).toInt(); done < n;) {
        SPL.NUM = SPL.NUM + 1;
        const FileError e = f.put();
        if (e == FileError::None) {
            ++done;
            continue;
        }
        if (e != FileError::ChangedByOther && e != FileError::Busy)
            return 4;
        ++refused;
        FileError read; // the other's value; a busy file is read again, as a user would
        for (int tries = 0; (read = f.fetch(f.position())) == FileError::Busy && tries < 5; ++tries) {}
        if (read != FileError::None)
            return 5;
    }
    printf("%d\n", refused);
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() > 1 && args[1] == QLatin1String("--other-user"))
        return otherUserMain(args.mid(2));
    TestDataFile t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_datafile.moc"
