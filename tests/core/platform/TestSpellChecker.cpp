// The spelling dictionary: which one a locale gets, which words of a text are checked, both dictionary
// encodings, and the personal word list that "Add to Dictionary" keeps.
#include "ChildRun.h"
#include "SpellFixtures.h"
#include "TestRegistry.h"
#include "core/platform/SpellChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace {

QStringList WordsOf(const QString& text) {
    QStringList words;
    for (const SpellChecker::Word& word : SpellChecker::Words(text))
        words << text.mid(word.start, word.length);
    return words;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::shared_ptr<SpellChecker> OpenCommon(const QTemporaryDir& folder, const QByteArray& encoding = "UTF-8") {
    QStringList words = SpellFixtures::CommonWords();
    words << QString::fromUtf8("café");
    return SpellChecker::Open(SpellFixtures::WriteDictionary(folder.path(), "en_US", words, encoding));
}

const char kEndChild[] = "PLENMOOR_END_OF_RUN_CHILD";
const char kNoBuildRuns[] = "No build runs after the application is gone";

} // namespace

class TestSpellChecker : public QObject {
    Q_OBJECT
private slots:
    void init() { SpellFixtures::ForgetPersonalWords(); }
    void cleanup() { SpellFixtures::ForgetPersonalWords(); }

    void dictionaryOfTheLocaleElseEnglishUS_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("chosen");
        const QStringList all{"en_AU", "en_GB", "en_US"};
        QTest::newRow("own locale") << all << "en_AU"
                                    << "en_AU";
        QTest::newRow("other English") << all << "en_GB"
                                       << "en_GB";
        QTest::newRow("no dictionary for the locale") << all << "de_DE"
                                                      << "en_US";
        QTest::newRow("C locale") << all << "C"
                                  << "en_US";
        QTest::newRow("neither") << QStringList{"en_GB"} << "en_AU"
                                 << "";
        QTest::newRow("none") << QStringList{} << "en_AU"
                              << "";
        // Half a dictionary is none: Hunspell needs both files.
        QTest::newRow("affix file only") << QStringList{"en_AU.aff", "en_US"} << "en_AU"
                                         << "en_US";
    }
    void dictionaryOfTheLocaleElseEnglishUS() {
        QFETCH(QStringList, installed);
        QFETCH(QString, locale);
        QFETCH(QString, chosen);
        QTemporaryDir folder;
        for (const QString& name : installed) {
            const QString base =
                SpellFixtures::WriteDictionary(folder.path(), name.section('.', 0, 0), {"term"});
            if (name.endsWith(".aff"))
                QFile::remove(base + ".dic");
        }
        const QString expected = chosen.isEmpty() ? QString() : QDir(folder.path()).filePath(chosen);
        QCOMPARE(SpellChecker::DictionaryFor(folder.path(), locale), expected);
    }

    void sharedCheckerFollowsTheFolder() {
        {
            DictionaryFolderGuard none(DictionaryFolderGuard::Content::Empty);
            QVERIFY(!SpellFixtures::SharedWhenBuilt());
            QCOMPARE(SpellChecker::SharedStatus(), SpellChecker::SharedState::Built);
        }
        DictionaryFolderGuard common;
        QCOMPARE(SpellChecker::SharedStatus(), SpellChecker::SharedState::NotAsked);
        const std::shared_ptr<SpellChecker> checker = SpellFixtures::SharedWhenBuilt();
        QVERIFY(checker);
        QCOMPARE(SpellFixtures::SharedWhenBuilt(), checker);
        QVERIFY(checker->IsCorrect("roster"));
        QVERIFY(!checker->IsCorrect("rostr"));
    }

    // Asking returns at once; the checker arrives later on the asking thread, once, to each context still
    // there, and a folder change meanwhile drops the build of the old folder.
    void sharedCheckerBuiltOffTheAskingThread() {
        DictionaryFolderGuard common;
        SpellBuildHold hold;
        std::vector<std::shared_ptr<SpellChecker>> handed;
        std::vector<bool> onAskingThread;
        const auto ready = [&](const std::shared_ptr<SpellChecker>& checker) {
            handed.push_back(checker);
            onAskingThread.push_back(QThread::currentThread() == thread());
        };
        QObject stays;
        auto goes = std::make_unique<QObject>();
        SpellChecker::WhenShared(&stays, ready);
        SpellChecker::WhenShared(goes.get(), ready);
        QCOMPARE(SpellChecker::SharedStatus(), SpellChecker::SharedState::Building);
        goes.reset();
        QTest::qWait(20);
        QVERIFY(handed.empty());

        hold.Release();
        QTRY_COMPARE(SpellChecker::SharedStatus(), SpellChecker::SharedState::Built);
        QCOMPARE(handed.size(), std::size_t(1));
        QVERIFY(handed.front() && handed.front()->IsCorrect("roster"));
        QCOMPARE(onAskingThread, std::vector<bool>{true});

        // A build for a folder that was changed while it ran is never handed out.
        SpellBuildHold again;
        {
            DictionaryFolderGuard other;
            SpellChecker::WhenShared(&stays, ready);
            QCOMPARE(SpellChecker::SharedStatus(), SpellChecker::SharedState::Building);
        }
        again.Release();
        QTest::qWait(50);
        QCOMPARE(handed.size(), std::size_t(1));
        QCOMPARE(SpellChecker::SharedStatus(), SpellChecker::SharedState::NotAsked);
    }

    // A build dropped by a folder change still runs, and is waited for like any other, but only as long as
    // asked.
    void waitForBuildsEndsWithTheLastBuild() {
        QVERIFY(SpellChecker::WaitForBuilds(std::chrono::seconds(10)));
        SpellBuildHold hold;
        {
            DictionaryFolderGuard common;
            QObject context;
            SpellChecker::WhenShared(&context, [](const std::shared_ptr<SpellChecker>&) {});
        }
        QVERIFY(!SpellChecker::WaitForBuilds(std::chrono::milliseconds(50)));
        hold.Release();
        QVERIFY(SpellChecker::WaitForBuilds(std::chrono::seconds(10)));
    }

    // The application's end waits for a build still under way, a dropped one included, before the process
    // tears down what the build uses. The run is a child copy of this program, which says once its
    // application is gone whether a build still runs.
    void theEndOfTheRunWaitsForBuilds_data() {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("build under way") << false;
        QTest::newRow("build dropped by a folder change") << true;
    }
    void theEndOfTheRunWaitsForBuilds() {
        QFETCH(bool, dropped);
        if (qEnvironmentVariableIsSet(kEndChild)) {
            EndWhileBuilding(dropped);
            return;
        }
        ChildRun child(metaObject()->className(),
                       QStringLiteral("theEndOfTheRunWaitsForBuilds:") +
                           QString::fromUtf8(QTest::currentDataTag()),
                       {{QString::fromLatin1(kEndChild), QStringLiteral("1")}});
        const QByteArray failed = child.Failure(20000);
        QVERIFY2(failed.isEmpty() && child.Output().contains(kNoBuildRuns), child.Output().constData());
    }

    void wordsWorthChecking_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("plain") << "the night roster" << QStringList{"the", "night", "roster"};
        QTest::newRow("inner apostrophe") << "Don't swap" << QStringList{"Don't", "swap"};
        QTest::newRow("curly apostrophe")
            << QString::fromUtf8("don’t") << QStringList{QString::fromUtf8("don’t")};
        QTest::newRow("quoted") << "'night' registrars'" << QStringList{"night", "registrars"};
        QTest::newRow("numbers skipped") << "3rd term, ward A4 on 12/3" << QStringList{"term", "ward", "on"};
        QTest::newRow("punctuation") << "leave: (term) - night." << QStringList{"leave", "term", "night"};
        QTest::newRow("accents") << QString::fromUtf8("café naïve")
                                 << QStringList{QString::fromUtf8("café"), QString::fromUtf8("naïve")};
        QTest::newRow("none") << " 42 -- !" << QStringList{};
    }
    void wordsWorthChecking() {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(WordsOf(text), words);
    }

    // The dictionary's own encoding goes in and comes back out: an accented word is known, suggested
    // whole, and a character the encoding cannot hold does not turn into a question mark that is judged.
    void bothDictionaryEncodings_data() {
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("UTF-8") << QByteArray("UTF-8");
        QTest::newRow("ISO8859-1") << QByteArray("ISO8859-1");
    }
    void bothDictionaryEncodings() {
        QFETCH(QByteArray, encoding);
        QTemporaryDir folder;
        const std::shared_ptr<SpellChecker> checker = OpenCommon(folder, encoding);
        QVERIFY(checker);
        for (const char* right : {"roster", "Roster", "don't", "café"})
            QVERIFY2(checker->IsCorrect(QString::fromUtf8(right)), right);
        QVERIFY(checker->IsCorrect(QString::fromUtf8("don’t")));
        for (const char* wrong : {"rostr", "cafe", "caff"})
            QVERIFY2(!checker->IsCorrect(QString::fromUtf8(wrong)), wrong);
        QVERIFY(checker->Suggestions("cafe").contains(QString::fromUtf8("café")));
        QVERIFY(checker->Suggestions("rostr").contains("roster"));
        if (encoding == "ISO8859-1")
            QVERIFY(checker->IsCorrect(QString::fromUtf8("rosterΩ")));
    }

    void atMostFiveSuggestions() {
        QTemporaryDir folder;
        const std::shared_ptr<SpellChecker> checker = SpellChecker::Open(SpellFixtures::WriteDictionary(
            folder.path(), "en_US", {"bat", "cat", "fat", "hat", "mat", "pat", "rat", "sat", "vat"}));
        QVERIFY(checker);
        QCOMPARE(checker->Suggestions("xat").size(), 5);
        QVERIFY(checker->Suggestions("bat").size() <= 5);
    }

    // The list holds one word per line; a word added is known at once and to every checker opened later,
    // and words another copy of the program wrote meanwhile stay in the list.
    void addedWordsAreKept() {
        QTemporaryDir folder;
        const std::shared_ptr<SpellChecker> checker = OpenCommon(folder);
        const QString list = SpellChecker::PersonalWordListPath();
        QVERIFY(!checker->IsCorrect("Plenmoor"));
        QString error;
        QVERIFY(checker->AddWord("Plenmoor", &error));
        QVERIFY(checker->IsCorrect("Plenmoor"));
        QCOMPARE(ReadFile(list), QByteArray("Plenmoor\n"));

        QFile file(list);
        QVERIFY(file.open(QIODevice::Append));
        file.write(QString::fromUtf8("Vélo\n").toUtf8());
        file.close();
        QVERIFY(checker->AddWord(QString::fromUtf8("Ryzel")));
        QVERIFY(checker->AddWord(QString::fromUtf8("Ryzel")));
        QCOMPARE(ReadFile(list), QString::fromUtf8("Plenmoor\nVélo\nRyzel\n").toUtf8());

        const std::shared_ptr<SpellChecker> later = OpenCommon(folder, "ISO8859-1");
        for (const char* word : {"Plenmoor", "Vélo", "Ryzel"})
            QVERIFY2(later->IsCorrect(QString::fromUtf8(word)), word);
        QVERIFY(!later->IsCorrect("Plenmor"));
    }

    void unwritableListStillAcceptsTheWord() {
        QTemporaryDir folder;
        const std::shared_ptr<SpellChecker> checker = OpenCommon(folder);
        // A folder where the list should be: the file cannot replace it.
        QVERIFY(QDir().mkpath(SpellChecker::PersonalWordListPath()));
        QString error;
        QVERIFY(!checker->AddWord("Plenmoor", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(checker->IsCorrect("Plenmoor"));
        QVERIFY(QFileInfo(SpellChecker::PersonalWordListPath()).isDir());
        QDir(SpellChecker::PersonalWordListPath()).removeRecursively();
    }

    // The word goes at the end of the list; the bytes already there stay as they were, a last line
    // without its break (a cut-short write) gets one first, and a word already listed is not written again.
    void addedWordIsAppended_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("none yet") << QByteArray() << QByteArray("Plenmoor\n");
        QTest::newRow("lines") << QByteArray("zeta\nalpha\nzeta\n")
                               << QByteArray("zeta\nalpha\nzeta\nPlenmoor\n");
        QTest::newRow("last line cut short")
            << QByteArray("zeta\nalp") << QByteArray("zeta\nalp\nPlenmoor\n");
        QTest::newRow("already listed")
            << QByteArray("  Plenmoor \r\nzeta\n") << QByteArray("  Plenmoor \r\nzeta\n");
    }
    void addedWordIsAppended() {
        QFETCH(QByteArray, list);
        QFETCH(QByteArray, after);
        if (!list.isEmpty())
            SpellFixtures::WritePersonalWords(list);
        QTemporaryDir folder;
        const std::shared_ptr<SpellChecker> checker = OpenCommon(folder);
        QString error;
        QVERIFY2(checker->AddWord("Plenmoor", &error), qPrintable(error));
        QCOMPARE(ReadFile(SpellChecker::PersonalWordListPath()), after);
        QVERIFY(checker->IsCorrect("Plenmoor"));
    }

    // The list is read when the checker is made and each add only appends, so a word another copy of the
    // program writes meanwhile is not taken up; a list that could not be read at first is read again at the
    // next add, and from then on not.
    void listReadOnceThenOnlyAppended_data() {
        QTest::addColumn<QByteArray>("atFirst");
        QTest::addColumn<QByteArray>("before");   // the list as it is before the first add
        QTest::addColumn<bool>("beforeAccepted"); // whether the first add took up its words
        QTest::newRow("read at first") << QByteArray("zeta\n") << QByteArray("zeta\nOtherword\n") << false;
        QTest::newRow("mended after a failed read")
            << QByteArray("na\xefve\n") << QByteArray("Otherword\n") << true;
    }
    void listReadOnceThenOnlyAppended() {
        QFETCH(QByteArray, atFirst);
        QFETCH(QByteArray, before);
        QFETCH(bool, beforeAccepted);
        SpellFixtures::WritePersonalWords(atFirst);
        QTemporaryDir folder;
        const std::shared_ptr<SpellChecker> checker = OpenCommon(folder);
        SpellFixtures::WritePersonalWords(before);
        QString error;
        QVERIFY2(checker->AddWord("Plenmoor", &error), qPrintable(error));
        QCOMPARE(checker->IsCorrect("Otherword"), beforeAccepted);

        QFile file(SpellChecker::PersonalWordListPath());
        QVERIFY(file.open(QIODevice::Append) && file.write("Thirdword\n") == 10);
        file.close();
        for (const char* word : {"Ryzel", "Vesk"})
            QVERIFY2(checker->AddWord(word, &error), qPrintable(error));
        QVERIFY(!checker->IsCorrect("Thirdword"));
        QCOMPARE(checker->IsCorrect("Otherword"), beforeAccepted);
        QCOMPARE(ReadFile(SpellChecker::PersonalWordListPath()),
                 before + "Plenmoor\nThirdword\nRyzel\nVesk\n");
    }

    // A list read whole when the checker was made, grown past the limit since, is left alone.
    void listPastTheLimitIsLeftAlone() {
        SpellFixtures::WritePersonalWords("zeta\n");
        QTemporaryDir folder;
        const std::shared_ptr<SpellChecker> checker = OpenCommon(folder);
        const QByteArray full = QByteArray("zeta\n").repeated((1 << 20) / 5);
        SpellFixtures::WritePersonalWords(full);
        QString error;
        QVERIFY(!checker->AddWord("Plenmoor", &error));
        QVERIFY2(error.contains(SpellChecker::PersonalWordListPath()), qPrintable(error));
        QCOMPARE(ReadFile(SpellChecker::PersonalWordListPath()), full);
        QVERIFY(checker->IsCorrect("Plenmoor"));
    }

private:
    // In the child: a build held until the application's destruction has begun, then let go.
    void EndWhileBuilding(bool dropped) {
        // Post routines run newest first: this one after the checker's own, the gate's before it.
        qAddPostRoutine(SayWhetherABuildRuns);
        // In the run's own home, which outlives the application, so that a build under way still finds
        // its dictionary.
        const QString folder = QDir::home().filePath(QStringLiteral("dictionaries"));
        QVERIFY(QDir().mkpath(folder));
        SpellFixtures::WriteDictionary(folder, QStringLiteral("en_US"), SpellFixtures::CommonWords());
        SpellChecker::SetDictionaryFolder(folder);
        const HookGuard unhook([] { SpellChecker::SetBeforeBuildForTesting(nullptr); });
        SpellChecker::SetBeforeBuildForTesting([] {
            EndGate().acquire();
            // Still busy when the application goes.
            QThread::msleep(200);
        });
        QObject context;
        SpellChecker::WhenShared(&context, [](const std::shared_ptr<SpellChecker>&) {});
        QCOMPARE(SpellChecker::SharedStatus(), SpellChecker::SharedState::Building);
        if (dropped)
            SpellChecker::SetDictionaryFolder({});
        qAddPostRoutine([] { EndGate().release(); });
        QVERIFY(!SpellChecker::WaitForBuilds(std::chrono::milliseconds(0)));
    }

    static QSemaphore& EndGate() {
        static QSemaphore gate;
        return gate;
    }

    static void SayWhetherABuildRuns() {
        if (SpellChecker::WaitForBuilds(std::chrono::milliseconds(0))) {
            std::fprintf(stderr, "%s\n", kNoBuildRuns);
            return;
        }
        std::fprintf(stderr, "A build still runs after the application is gone\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
};

PLENMOOR_TEST(TestSpellChecker)
#include "TestSpellChecker.moc"
