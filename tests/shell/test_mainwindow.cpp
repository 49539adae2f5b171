// The real main window against hvc-sim on a pseudo-terminal, message boxes
// answered through a ScriptedPrompter.

#include "app/programpages.h"
#include "app/simdemounit.h"
#include "core/configfile.h"
#include "core/logbook.h"
#include "core/prompter.h"
#include "link/linkprocedures.h"
#include "shell/csection.h"
#include "shell/drawing.h"
#include "shell/infopage.h"
#include "shell/logbookdialog.h"
#include "shell/mainwindow.h"
#include "shell/pendingmark.h"
#include "shell/placeholderpage.h"
#include "shell/startup.h"
#include "shell/unithistorywindow.h"
#include "shell/unitsession.h"
#include "shell/waitbox.h"
#include "shell/writereviewdialog.h"
#include "support/filebytes.h"
#include "support/hvcctlrun.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <functional>
#include <memory>

using namespace hvc;

namespace {

void copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

// A stand-in page that counts the window's refresh requests, reports problems
// before a write and polls on after it is told to stop: for `pollEndsAfter` stop
// requests, or for ever when `stuck`.
class ProbePage : public PlaceholderPage {
public:
    using PlaceholderPage::PlaceholderPage;
    void refreshObject() override {
        ++refreshes;
        PlaceholderPage::refreshObject();
    }
    Status checkDataToWrite() override {
        return errors.isEmpty() ? Status() : Status::failure(errors);
    }
    void disableTimer() override { polling = ++disableCalls <= pollEndsAfter; }
    bool isPolling() const override { return stuck || polling; }
    QString errors;
    bool stuck = false, polling = false;
    int pollEndsAfter = 0, disableCalls = 0, refreshes = 0;
};

// Counts how often a widget is shown, and whether it was ever shown greyed out.
struct ShowCounter : QObject {
    explicit ShowCounter(QWidget* w) : widget(w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            ++shows;
            shownDisabled = shownDisabled || !widget->isEnabled();
        }
        return false;
    }
    QWidget* widget;
    int shows = 0;
    bool shownDisabled = false;
};

// Runs `act` on the named dialog once it is up (a modal dialog blocks the caller).
void onDialog(const char* name, std::function<void(QDialog*)> act) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, name, act] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(top);
            if (dialog && dialog->objectName() == QLatin1String(name) && dialog->isVisible()) {
                poll->stop();
                poll->deleteLater();
                act(dialog);
                return;
            }
        }
    });
    poll->start();
}

// The stand-in configuration page is `troubled`; the debugger is always one.
struct RigOptions {
    bool demo = true;
    QStringList simArguments{};
    QList<QPair<int, QString>> ports{};
    bool troubled = false;
};
const RigOptions kOffline{.demo = false};

// One program as main() builds it, on a private copy of the resource folder.
struct Rig {
    explicit Rig(const RigOptions& o = {}) {
        copyTree(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("res")),
                 resDir());
        state.observers.setPrompter(&prompter);
        context = std::make_unique<ShellContext>(state, dir.path(), resDir());
        CommandLine options;
        options.resDir = resDir();
        options.demo = o.demo;
        options.ports = o.ports;
        options.eepromPath = dir.filePath(QStringLiteral("eeprom.txt"));
        options.simArguments = o.simArguments;
        session = std::make_unique<UnitSession>(*context, options, simDemoUnits());
        started = session->start().ok();
        PageFactory factory = [this, o](ShellContext& c, Page p, QWidget* parent) -> PageForm* {
            if (p == Page::Config && o.troubled)
                return troubled = new ProbePage(c, p, parent);
            if (p == Page::Debugger)
                return debugger = new ProbePage(c, p, parent);
            return programPages()(c, p, parent);
        };
        window = startUp(*context, factory);
        window->endProgram = [this](bool forced) { ended.append(forced); };
        window->statusTimer()->stop(); // the tests tick by hand
        // Writes go out whole unless a test answers the review itself.
        window->reviewWrite = [](const QList<ReviewRow>&) { return WriteChoice::wholeImage(); };
    }
    ~Rig() {
        window.reset();
        session.reset();
    }
    QString resDir() const { return dir.filePath(QStringLiteral("res")); }
    QAction* command(const char* name) const {
        return window->bar().command(QString::fromLatin1(name));
    }
    QString panel(int n) const { return window->bar().panels[n]->text(); }
    QString connectText() const { return window->findChild<QLineEdit*>("TxtConnect")->text(); }
    void tick() { window->drawStatus(); }
    // The file dialogs answer `chosen` (read when asked) and are recorded.
    void answerFileDialogs(const QString& chosen, QList<FileRequest>& requests) {
        window->chooseFile = [&chosen, &requests](const FileRequest& r) {
            requests.append(r);
            return chosen;
        };
    }
    // An edit the drawing tick has turned into "file to save".
    void makeUnsaved() {
        state.document.flags.markDataChanged();
        state.document.flags.tick();
    }
    UnitVariable& var(HvcId id) { return state.document.catalogue.var(id); }
    std::int32_t unitWord(HvcId id) {
        std::int32_t value = -12345;
        return state.session.link->readE2(var(id).address, value).ok() ? value : -99999;
    }
    bool connect() {
        window->connectToUnit();
        return state.session.connectState() == ConnectState::Connected;
    }

    QTemporaryDir dir;
    AppState state;
    ScriptedPrompter prompter;
    std::unique_ptr<ShellContext> context;
    std::unique_ptr<UnitSession> session;
    std::unique_ptr<MainWindow> window;
    ProbePage* troubled = nullptr;
    ProbePage* debugger = nullptr;
    QList<bool> ended;
    bool started = false;
};

// The review dialog's rows as "name|unit word|new word".
QStringList reviewRows(QDialog* dialog) {
    QStringList rows;
    auto* table = dialog->findChild<QTreeWidget*>(QStringLiteral("LstReview"));
    for (int i = 0; table && i < table->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = table->topLevelItem(i);
        rows << QStringList{item->text(0), item->text(2), item->text(3)}.join(u'|');
    }
    return rows;
}

void clickButton(QDialog* dialog, const char* name) {
    if (auto* b = dialog->findChild<QPushButton*>(QString::fromLatin1(name)))
        b->click();
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The logbook's pending file goes to the data folder: one of the suite's own.
    void initTestCase() { qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit()); }
    void startUpAndConnect();
    void readAndWrite();
    void reset();
    void muteUnitMidTransfer();
    void pageErrorsAndExit();
    void saveAndLoad();
    void exitQuestionAndStuckPage();
    void loginAndLogout();
    void portsAndBaudRate();
    void tabsAndHelp();
    void reviewCompareAndVerify();
    void logbookHistoryAndRestore();

private:
    QTemporaryDir m_data;
};

// Start-up, then connect and disconnect.
void MainWindowTest::startUpAndConnect() {
    Rig rig;
    QVERIFY(rig.started);
    MainWindow& w = *rig.window;
    QCOMPARE(rig.context->activePage, w.pageForm(Page::Config));
    rig.tick();
    QCOMPARE(rig.connectText(), QStringLiteral("Not Connected"));
    QCOMPARE(rig.panel(8), QStringLiteral("COM 1"));
    QCOMPARE(rig.panel(3), QStringLiteral("v. " HVC_VERSION));
    QVERIFY(rig.prompter.messages.isEmpty());

    QSignalSpy changes(&w, &MainWindow::connectStateChanged);
    ShowCounter waitShown(w.waitBox());
    int redrawsOnDrop = 0;
    rig.context->disconnectRedraws.push_back([&redrawsOnDrop] { ++redrawsOnDrop; });
    rig.command("Connect")->trigger();
    QCOMPARE(rig.prompter.texts(), QStringList());
    QCOMPARE(rig.state.session.connectState(), ConnectState::Connected);
    QCOMPARE(changes.size(), 2); // busy, then connected
    QCOMPARE(changes[0][0].value<ConnectState>(), ConnectState::Transfer);
    QCOMPARE(redrawsOnDrop, 0);
    // The wait box followed the transfer to its end and closed itself.
    QVERIFY(waitShown.shows > 0);
    QVERIFY(!waitShown.shownDisabled);
    QVERIFY(w.isEnabled() && !w.waitBox()->isVisible());

    rig.tick();
    QCOMPARE(rig.connectText(), QStringLiteral("Connected"));
    QCOMPARE(rig.panel(7), QStringLiteral("v001.04"));
    QCOMPARE(rig.panel(6), QStringLiteral("VCU 4W"));
    QCOMPARE(rig.command("mnuHW_Connect")->text(), QStringLiteral("Disconnect"));
    QVERIFY(rig.command("Connect")->isChecked());
    QVERIFY(rig.command("Read")->isEnabled());

    rig.command("Connect")->trigger();
    QCOMPARE(rig.state.session.connectState(), ConnectState::NotConnected);
    QCOMPARE(redrawsOnDrop, 1);
}

// Read gives back the unit's words; edits typed into the configuration page reach
// the unit on Write, and hvcctl reads them there once the port is free.
void MainWindowTest::readAndWrite() {
    Rig rig;
    QVERIFY(rig.started);
    QVERIFY(rig.connect());
    MainWindow& w = *rig.window;
    UnitVariable& rise0 = rig.var(HvcId::HVC_RAMP_TRISE_0);
    const std::int32_t inUnit = rig.unitWord(HvcId::HVC_RAMP_TRISE_0);
    rise0.workingWord = inUnit + 1;
    rig.makeUnsaved();
    w.readPage();
    QCOMPARE(rise0.workingWord, inUnit);
    QCOMPARE(rig.state.document.flags.fileState(), FileState::None);
    QVERIFY(rig.state.document.flags.dataUnchanged() && rig.prompter.messages.isEmpty());

    // A rise time typed and confirmed, a maximum current typed into its section.
    PageForm* page = w.pageForm(Page::Config);
    auto* rise = page->findChild<QLineEdit*>(QStringLiteral("TxtTRise_2"));
    rise->setText(QStringLiteral("1234"));
    QTest::keyClick(rise, Qt::Key_Return);
    page->findChild<CSection*>(QStringLiteral("MagB_1"))->maxField()->setValue(1111);
    rig.tick();
    QCOMPARE(w.fileStateField()->text(), QStringLiteral("FILE TO SAVE"));
    QVERIFY(rig.unitWord(HvcId::HVC_RAMP_TRISE_2) != 1234);

    w.writePage();
    QCOMPARE(rig.state.session.connectState(), ConnectState::Connected);
    QVERIFY(!rig.state.document.flags.paramsDiffer() && w.isEnabled());
    rig.tick(); // written, but not saved
    QCOMPARE(w.fileStateField()->text(), QStringLiteral("FILE TO SAVE"));

    w.connectToUnit();
    QCOMPARE(rig.state.session.connectState(), ConnectState::NotConnected);
    for (const auto& [name, word] : {std::pair{"HVC_RAMP_TRISE_2", 1234}, {"HVC_I3_MAX", 1111}}) {
        const auto got =
            hvc::testutil::hvcctl({QStringLiteral("get"), QString::fromLatin1(name),
                                   QStringLiteral("--port"), rig.session->simulatorPath()});
        QVERIFY2(got.code == 0, qPrintable(got.err));
        QCOMPARE(got.out.section(u'\t', 2, 2).toInt(), word);
    }
}

// A smoke check of the window's part in a reset; the power cycle itself belongs
// to the link's commands.
void MainWindowTest::reset() {
    Rig rig;
    QVERIFY(rig.started);
    QVERIFY(rig.connect());
    rig.window->resetUnit();
    QCOMPARE(rig.prompter.texts(),
             QStringList{QStringLiteral("Switch OFF and then switch ON power supply!")});
    QCOMPARE(rig.state.session.connectState(), ConnectState::NotConnected);
    QVERIFY(!rig.state.session.link->isLinkOpen());

    // The next connect without a power cycle asks; No leaves it disconnected.
    rig.prompter.messages.clear();
    rig.prompter.answers = {false};
    rig.window->connectToUnit();
    QCOMPARE(rig.prompter.texts(),
             QStringList{"Missing POWER RESET After A 'RESET' Command : Continue Anyway? "});
    QCOMPARE(rig.state.session.connectState(), ConnectState::NotConnected);
    QVERIFY(rig.window->isEnabled());
}

void MainWindowTest::muteUnitMidTransfer() {
    Rig rig({.simArguments = {"--mute-after", "3"}}); // the identity, then the image's blocks
    QVERIFY(rig.started);
    rig.session->link()->setTimeout(300);
    rig.window->connectToUnit();
    QCOMPARE(rig.prompter.texts(), QStringList{"Operation Failed :FAILED!"});
    QVERIFY2(rig.prompter.messages[0].detail.contains(QStringLiteral("time-out")),
             qPrintable(rig.prompter.messages[0].detail));
    QCOMPARE(rig.state.session.connectState(), ConnectState::NotConnected);
    QVERIFY(rig.window->isEnabled() && !rig.window->waitBox()->isVisible());
    rig.tick();
    QCOMPARE(rig.connectText(), QStringLiteral("Not Connected"));
}

// A page's problems stop a write unless logged in; exit waits for the page to stop polling.
void MainWindowTest::pageErrorsAndExit() {
    Rig rig({.troubled = true});
    QVERIFY(rig.started);
    QVERIFY(rig.connect());
    MainWindow& w = *rig.window;
    UnitVariable& rise = rig.var(HvcId::HVC_RAMP_TRISE_0);
    const std::int32_t before = rig.unitWord(HvcId::HVC_RAMP_TRISE_0);
    rise.workingWord = before == 900 ? 950 : 900;
    rig.troubled->errors = QStringLiteral("Joystick 1 not set");

    w.writePage();
    QCOMPARE(rig.prompter.texts(), QStringList{"Joystick 1 not set"});
    QVERIFY(!rig.prompter.messages[0].question);
    QCOMPARE(rig.unitWord(HvcId::HVC_RAMP_TRISE_0), before);

    // Logged in, the same errors become a question; No still writes nothing, Yes writes.
    rig.state.session.loggedIn = true;
    rig.prompter.messages.clear();
    rig.prompter.answers = {false};
    w.writePage();
    QCOMPARE(rig.prompter.texts(), QStringList{"Joystick 1 not set\rCONTINUE ANYWAY ?"});
    QCOMPARE(rig.unitWord(HvcId::HVC_RAMP_TRISE_0), before);
    rig.prompter.answers = {true};
    w.writePage();
    QCOMPARE(rig.unitWord(HvcId::HVC_RAMP_TRISE_0), rise.workingWord);
    QCOMPARE(rig.state.session.connectState(), ConnectState::Connected);

    rig.troubled->pollEndsAfter = 2;
    rig.makeUnsaved();
    rig.prompter.messages.clear();
    rig.prompter.answers = {true};
    QVERIFY(!rig.window->exitProgram());
    rig.tick();
    QVERIFY(rig.ended.isEmpty() && rig.window->isVisible());
    rig.tick(); // the page's poll has ended now
    QCOMPARE(rig.ended, QList<bool>{false});
    QVERIFY(!rig.window->isVisible() && !rig.state.session.link->isLinkOpen());
    // The question was asked once, not at every retry.
    QCOMPARE(rig.prompter.messages.size(), 1);
    rig.tick();
    QCOMPARE(rig.ended.size(), 1);
}

// Save from the window, then everything changed; Load gives it all back.
void MainWindowTest::saveAndLoad() {
    Rig rig(kOffline);
    MainWindow& w = *rig.window;
    InfoPage* info = w.infoPage();
    QString chosen = rig.dir.filePath(QStringLiteral("unit7.txt"));
    QList<FileRequest> requests;
    rig.answerFileDialogs(chosen, requests);
    const auto author = [info] { return info->findChild<QLineEdit*>("txtAutor"); };
    auto* comments = info->findChild<QPlainTextEdit*>("TxtInfo");
    author()->setText(QStringLiteral("M. Rossi"));
    info->findChild<QLineEdit*>("TxtCompany")->setText(QStringLiteral("Acme Lift"));
    comments->setPlainText(QStringLiteral("line one\nline two"));
    UnitVariable& rise = rig.var(HvcId::HVC_RAMP_TRISE_0);
    rise.workingWord = 1234;
    rig.makeUnsaved();
    rig.tick();
    QCOMPARE(w.fileStateField()->text(), QStringLiteral("FILE TO SAVE"));

    w.saveConfiguration();
    QVERIFY(requests.size() == 1 && requests[0].save);
    QCOMPARE(requests[0].proposedName, QStringLiteral("MySettings"));
    QCOMPARE(requests[0].folder, rig.context->resPath(QStringLiteral("txt")));
    QCOMPARE(rig.prompter.texts(), QStringList{" Configuration SAVED "});
    QVERIFY(!rig.state.document.flags.infoChanged());
    rig.tick();
    QCOMPARE(w.fileStateField()->text(), QStringLiteral("FILE OK"));
    QCOMPARE(info->fileName(), QStringLiteral("unit7.txt"));
    const QByteArray saved = testutil::readBytes(chosen);

    // Saving over it asks; No leaves the file as it was.
    rise.workingWord = 77;
    author()->setText(QStringLiteral("someone else"));
    comments->setPlainText(QString());
    rig.makeUnsaved();
    rig.prompter.messages.clear();
    rig.prompter.answers = {false};
    w.saveConfiguration();
    QCOMPARE(rig.prompter.texts(), QStringList{"File Already Exist : Overwrite ?"});
    QCOMPARE(testutil::readBytes(chosen), saved);
    QCOMPARE(rig.state.document.flags.fileState(), FileState::ToSave);

    // Load gives everything back and shows the first page.
    w.showNextPage();
    rig.prompter.messages.clear();
    w.loadConfiguration();
    QVERIFY(!requests.last().save);
    QCOMPARE(rig.prompter.texts(), QStringList{" SUCCESS : Configuration Loaded "});
    QCOMPARE(rise.workingWord, 1234);
    QCOMPARE(info->author(), QStringLiteral("M. Rossi"));
    QCOMPARE(info->company(), QStringLiteral("Acme Lift"));
    QCOMPARE(info->comments(), QStringLiteral("line one\nline two"));
    QCOMPARE(rig.state.document.flags.fileState(), FileState::Saved);
    QVERIFY(rig.state.document.flags.paramsDiffer());
    QVERIFY(!rig.state.document.flags.infoChanged());
    QCOMPARE(w.tabs()->currentIndex(), 0);

    // A folder that cannot be written, a file that is no configuration: said, and
    // nothing changes.
    chosen = rig.dir.filePath(QStringLiteral("no/such/folder/x.txt"));
    rig.makeUnsaved();
    rig.prompter.messages.clear();
    w.saveConfiguration();
    QCOMPARE(rig.prompter.texts(), QStringList{"Configuration NOT SAVED!"});
    chosen = rig.dir.filePath(QStringLiteral("junk.txt"));
    QVERIFY(testutil::writeBytes(chosen, "not a configuration\r\n"));
    rig.prompter.messages.clear();
    w.loadConfiguration();
    QCOMPARE(rig.prompter.texts(), QStringList{"Error Loading File!"});
    QCOMPARE(rig.prompter.messages[0].icon, PromptIcon::Critical);
    QCOMPARE(rig.state.document.flags.fileState(), FileState::ToSave);
    QCOMPARE(rise.workingWord, 1234);
}

// Unsaved work asks first; a page that never stops polling is given up on at the
// eighth attempt, the question asked once.
void MainWindowTest::exitQuestionAndStuckPage() {
    Rig rig({.demo = false, .troubled = true});
    rig.makeUnsaved();
    rig.prompter.answers = {false};
    QVERIFY(!rig.window->exitProgram());
    QCOMPARE(rig.prompter.texts(), QStringList{unsavedQuestionText()});
    QVERIFY(!rig.state.session.exitRequested && rig.window->isVisible());

    rig.troubled->stuck = true;
    rig.prompter.answers = {true};
    QVERIFY(!rig.window->exitProgram());
    for (int tick = 2; tick <= 8; ++tick)
        rig.tick();
    QVERIFY(rig.ended.isEmpty());
    QCOMPARE(rig.troubled->disableCalls, 8);
    rig.tick();
    QCOMPARE(rig.ended, QList<bool>{true});
    QCOMPARE(rig.prompter.messages.size(), 2);
}

// The login gate: a wrong password leaves the debugger locked, the right one
// opens it, Logout locks it again; each change redraws the page.
void MainWindowTest::loginAndLogout() {
    Rig rig(kOffline);
    MainWindow& w = *rig.window;
    auto* address = rig.debugger->findChild<QLineEdit*>("txtAddress");
    QVERIFY(!address->isEnabled());
    w.tabs()->setCurrentIndex(3);
    const auto enter = [](const char* password) {
        onDialog("FrmPwd", [password](QDialog* d) {
            d->findChild<QLineEdit*>("Text1")->setText(QString::fromLatin1(password));
            d->findChild<QPushButton*>("CmdOk")->click();
            if (d->isVisible())
                d->reject(); // Cancel after a refusal
        });
    };
    const int before = rig.debugger->refreshes;
    enter("guess");
    w.login();
    QCOMPARE(rig.prompter.texts(), QStringList{"Password NOT Correct!"});
    QVERIFY(!rig.state.session.loggedIn);
    QCOMPARE(rig.debugger->refreshes, before);

    rig.prompter.messages.clear();
    enter("korvath");
    w.login();
    QCOMPARE(rig.prompter.texts(), QStringList{"Login Successful!"});
    QVERIFY(rig.state.session.loggedIn);
    QCOMPARE(rig.debugger->refreshes, before + 1);
    QVERIFY(address->isEnabled());
    rig.tick();
    QVERIFY(!rig.command("Login")->isEnabled());
    QVERIFY(rig.command("Logout")->isEnabled());

    w.logout();
    QVERIFY(!rig.state.session.loggedIn);
    QCOMPARE(rig.debugger->refreshes, before + 2);
    QVERIFY(!address->isEnabled());
    rig.tick();
    QVERIFY(rig.command("Login")->isEnabled());
}

// The port menu: a port that cannot be opened, none at all, the simulated one;
// then the baud menu reopens the port at the chosen rate.
void MainWindowTest::portsAndBaudRate() {
    Rig rig({.ports = {{5, QStringLiteral("/nonexistent/ttyX")}}});
    QVERIFY(rig.started);
    MainWindow& w = *rig.window;
    const auto item = [&w](const char* name, int n) {
        return w.findChild<QAction*>(QString::fromLatin1(name) + QString::number(n));
    };
    w.selectPort(5);
    QCOMPARE(rig.prompter.texts(), QStringList{"Can't Open COM 5"});
    QVERIFY2(rig.prompter.messages.value(0).detail.contains(QStringLiteral("/nonexistent/ttyX")),
             qPrintable(rig.prompter.messages.value(0).detail));
    QCOMPARE(rig.panel(8), QStringLiteral("NONE"));
    QCOMPARE(rig.state.session.comPort, 0);
    QVERIFY(!item("mnuSet_Com_", 5)->isChecked());

    rig.prompter.messages.clear();
    w.selectPort(0);
    w.connectToUnit();
    QCOMPARE(rig.prompter.texts(), QStringList{"Select a COM Port"});
    QCOMPARE(rig.state.session.connectState(), ConnectState::NotConnected);

    rig.prompter.messages.clear();
    w.selectPort(1);
    QCOMPARE(rig.panel(8), QStringLiteral("COM 1"));
    QVERIFY(item("mnuSet_Com_", 1)->isChecked());

    QAction* baud = item("mnuSet_ComBauld_", 0);
    baud->setChecked(false);
    w.bar().setPanel(StatusPanel::Baud, QString());
    rig.state.session.baudText.clear();
    rig.state.session.link->closeLink();
    w.selectBaudRate(0);
    QVERIFY(baud->isChecked());
    QCOMPARE(rig.panel(9), QStringLiteral("9600"));
    QCOMPARE(rig.state.session.baudText, QStringLiteral("9600"));
    QVERIFY2(rig.state.session.link->isLinkOpen(), "the port reopens at the chosen rate");
    QVERIFY(rig.prompter.messages.isEmpty());
    QVERIFY(rig.connect());
}

// The tabs, then the manual from each page.
void MainWindowTest::tabsAndHelp() {
    Rig rig(kOffline);
    MainWindow& w = *rig.window;
    // Show next page walks the tabs and comes back to the first; each tab shows the
    // page tagged with its key, alone.
    for (int step = 1; step <= 5; ++step) {
        w.showNextPage();
        PageForm* active = rig.context->activePage;
        QCOMPARE(active->tag(), w.tabs()->tabData(step % 5).toString());
        for (Page p : {Page::Config, Page::Monitor, Page::Diagnostic, Page::Debugger, Page::Info})
            QCOMPARE(w.pageForm(p)->isVisible(), w.pageForm(p) == active);
    }
    QCOMPARE(w.tabs()->currentIndex(), 0);

    QStringList opened;
    bool viewerWorks = true;
    rig.context->hooks.openDocument = [&](const QString& target) {
        opened << target;
        return viewerWorks;
    };
    w.showHelpTopics();
    QVERIFY(rig.prompter.texts().value(0).startsWith("The manual HVCMANUAL.pdf is not in "));

    const QString manual = rig.dir.filePath(QStringLiteral("HVCMANUAL.pdf"));
    QVERIFY(testutil::writeBytes(manual, "%PDF-1.4\n"));
    rig.prompter.messages.clear();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F1);
    w.tabs()->setCurrentIndex(4);
    QTest::keyClick(&w, Qt::Key_F1);
    w.showHelpTopics();
    const QString url = QUrl::fromLocalFile(manual).toString();
    QCOMPARE(opened, QStringList({url + "#page=10", url + "#page=34", url + "#page=1"}));
    QVERIFY(rig.prompter.messages.isEmpty());

    viewerWorks = false;
    w.showHelpTopics();
    QCOMPARE(rig.prompter.texts(), QStringList{"No PDF viewer could open " + manual});
}

// The review before writing: the rows that differ, Cancel, an unticked row left
// pending, the whole image when nothing differs; Compare with File; and the
// read-back of a unit that ignores a word, with the verify setting kept.
void MainWindowTest::reviewCompareAndVerify() {
    Rig rig({.simArguments = {"--ignore-write", "HVC_I0_MIN"}});
    QVERIFY(rig.started);
    QVERIFY(rig.connect());
    MainWindow& w = *rig.window;
    w.reviewWrite = nullptr;
    const std::int32_t maxBefore = rig.unitWord(HvcId::HVC_I0_MAX);
    const std::int32_t riseBefore = rig.unitWord(HvcId::HVC_RAMP_TRISE_0);
    const std::int32_t ditherBefore = rig.unitWord(HvcId::HVC_DITHER_FREQ);
    rig.var(HvcId::HVC_I0_MAX).workingWord = maxBefore + 50;
    rig.var(HvcId::HVC_RAMP_TRISE_0).workingWord = riseBefore + 100;
    rig.var(HvcId::HVC_DITHER_FREQ).workingWord = ditherBefore + 10;
    rig.state.document.flags.markDataChanged();
    PageForm* page = w.pageForm(Page::Config);
    page->refreshObject();

    QStringList listed;
    onDialog("frmWriteReview", [&](QDialog* d) {
        listed = reviewRows(d);
        clickButton(d, "CmdCancel");
    });
    w.writeAll();
    const QString row = QStringLiteral("%1|%2|%3");
    QCOMPARE(listed,
             (QStringList{row.arg("I Max 1A").arg(maxBefore).arg(maxBefore + 50),
                          row.arg("T Rise 1A").arg(riseBefore).arg(riseBefore + 100),
                          row.arg("Dither Frequency").arg(ditherBefore).arg(ditherBefore + 10)}));
    QCOMPARE(rig.unitWord(HvcId::HVC_I0_MAX), maxBefore);
    QCOMPARE(rig.state.session.connectState(), ConnectState::Connected);

    // The rise time unticked: the other two reach the unit, the rise stays pending.
    onDialog("frmWriteReview", [](QDialog* d) {
        d->findChild<QTreeWidget*>(QStringLiteral("LstReview"))
            ->topLevelItem(1)
            ->setCheckState(0, Qt::Unchecked);
        clickButton(d, "CmdWrite");
    });
    w.writeAll();
    QCOMPARE(rig.unitWord(HvcId::HVC_I0_MAX), maxBefore + 50);
    QCOMPARE(rig.unitWord(HvcId::HVC_DITHER_FREQ), ditherBefore + 10);
    QCOMPARE(rig.unitWord(HvcId::HVC_RAMP_TRISE_0), riseBefore);
    auto* riseField = page->findChild<QLineEdit*>(QStringLiteral("TxtTRise_0"));
    QCOMPARE(riseField->property("editMark").toInt(), int(EditMark::Pending));

    onDialog("frmWriteReview", [](QDialog* d) { clickButton(d, "CmdWrite"); });
    w.writeAll();
    QCOMPARE(rig.unitWord(HvcId::HVC_RAMP_TRISE_0), riseBefore + 100);
    QVERIFY(rig.prompter.messages.isEmpty());

    // Compare with File: the file's differing row, loaded on request.
    const QString path = rig.dir.filePath(QStringLiteral("other.txt"));
    const std::int32_t minBefore = rig.var(HvcId::HVC_I0_MIN).workingWord;
    rig.var(HvcId::HVC_I0_MIN).workingWord = minBefore + 20;
    QVERIFY(saveConfigFile(rig.state, path).ok());
    rig.var(HvcId::HVC_I0_MIN).workingWord = minBefore;
    QList<FileRequest> requests;
    rig.answerFileDialogs(path, requests);
    onDialog("frmWriteReview", [&](QDialog* d) {
        listed = reviewRows(d);
        clickButton(d, "CmdLoadRows");
    });
    rig.command("mnuFile_Compare")->trigger();
    QCOMPARE(listed, QStringList{row.arg("I Min 1A").arg(minBefore).arg(minBefore + 20)});
    QCOMPARE(rig.var(HvcId::HVC_I0_MIN).workingWord, minBefore + 20);

    // The unit ignores the write: said by name, the edit stays pending.
    onDialog("frmWriteReview", [](QDialog* d) { clickButton(d, "CmdWrite"); });
    w.writePage();
    QCOMPARE(rig.prompter.texts(),
             QStringList{QStringLiteral("Verify failed: I Min 1A (0300.00): written %1, the unit "
                                        "holds %2")
                             .arg(minBefore + 20)
                             .arg(minBefore)});
    QVERIFY(!rig.state.document.flags.dataUnchanged());

    // Set > Verify Writes off is kept for the next run.
    QAction* verify = rig.command("mnuSet_Verify");
    QVERIFY(verify->isChecked());
    verify->trigger();
    QVERIFY(!rig.state.session.verifyWrites);
    QVERIFY(testutil::readBytes(QDir(rig.resDir()).filePath(QStringLiteral("ini/options.ini")))
                .contains("VerifyWrites=0"));
}

// Recorded in a logbook of the test's own: Unit History shows the Connect and the
// Write with its change in display units, and restoring the Connect entry brings
// the old value back; a server URL with a password is refused; a logbook that
// cannot be written is told once and stops no write.
void MainWindowTest::logbookHistoryAndRestore() {
    LogbookRecorder recorder(QStringLiteral("hvc-configurator")); // outlives the window
    Rig rig;
    QVERIFY(rig.started);
    MainWindow& w = *rig.window;
    recorder.setLocation(rig.dir.filePath(QStringLiteral("logbook.sqlite")));
    w.useLogbook(&recorder);
    QVERIFY(rig.connect());
    const std::int32_t maxBefore = rig.unitWord(HvcId::HVC_I0_MAX);
    rig.var(HvcId::HVC_I0_MAX).workingWord = maxBefore + 50;
    rig.state.document.flags.markDataChanged();
    w.pageForm(Page::Config)->refreshObject();
    w.writePage();
    QCOMPARE(rig.unitWord(HvcId::HVC_I0_MAX), maxBefore + 50);

    rig.command("mnuFile_History")->trigger();
    UnitHistoryWindow* history = w.unitHistory();
    QVERIFY(history && history->isVisible());
    QCOMPARE(history->unitChooser()->currentText(), unitChoiceText(identitySeen(rig.state)));
    auto column = [](QTreeWidget* table, int c) {
        QStringList out;
        for (int i = 0; i < table->topLevelItemCount(); ++i)
            out << table->topLevelItem(i)->text(c);
        return out;
    };
    QTreeWidget* entries = history->entryTable();
    QCOMPARE(column(entries, UnitHistoryWindow::ColKind), (QStringList{"Write", "Connect"}));
    QCOMPARE(entries->topLevelItem(0)->text(UnitHistoryWindow::ColChanged), QStringLiteral("1"));
    const QTreeWidgetItem* change = history->changeTable()->topLevelItem(0);
    QCOMPARE(history->changeTable()->topLevelItemCount(), 1);
    QCOMPARE(QStringList({change->text(0), change->text(2), change->text(3)}),
             (QStringList{"I Max 1A", QStringLiteral("%1 (%1 mA)").arg(maxBefore),
                          QStringLiteral("%1 (%1 mA)").arg(maxBefore + 50)}));

    // The Connect entry's image, compared and then written back.
    entries->setCurrentItem(entries->topLevelItem(1));
    auto* restore = history->findChild<QPushButton*>(QStringLiteral("CmdRestore"));
    QVERIFY(restore->isEnabled());
    QStringList listed;
    onDialog("frmWriteReview", [&](QDialog* d) {
        listed = reviewRows(d);
        clickButton(d, "CmdCancel");
    });
    history->findChild<QPushButton*>(QStringLiteral("CmdCompare"))->click();
    QCOMPARE(listed,
             QStringList{QStringLiteral("I Max 1A|%1|%2").arg(maxBefore + 50).arg(maxBefore)});
    restore->click();
    QCOMPARE(rig.unitWord(HvcId::HVC_I0_MAX), maxBefore);
    QCOMPARE(column(entries, UnitHistoryWindow::ColKind),
             (QStringList{"Restore", "Write", "Connect"}));
    w.connectToUnit();
    QVERIFY(!restore->isEnabled());
    QVERIFY(rig.prompter.messages.isEmpty());

    // The visit's service report, a PDF where the file dialog says.
    const QString pdf = rig.dir.filePath(QStringLiteral("visit"));
    QList<FileRequest> requests;
    rig.answerFileDialogs(pdf, requests);
    history->findChild<QPushButton*>(QStringLiteral("CmdReport"))->click();
    QVERIFY(testutil::readBytes(pdf + ".pdf").startsWith("%PDF"));
    QCOMPARE(rig.prompter.texts(), QStringList{"The service report is in " + pdf + ".pdf."});
    rig.prompter.messages.clear();

    // Set > Logbook...: a password in the URL is refused and nothing is kept.
    onDialog("frmLogbook", [](QDialog* d) {
        d->findChild<QRadioButton*>(QStringLiteral("OptPostgres"))->setChecked(true);
        d->findChild<QLineEdit*>(QStringLiteral("TxtUrl"))
            ->setText(QStringLiteral("postgresql://tech:secret@db.example/hvc"));
        clickButton(d, "CmdOK");
        QVERIFY(d->isVisible());
        d->reject();
    });
    rig.command("mnuSet_Logbook")->trigger();
    QCOMPARE(rig.prompter.texts(),
             QStringList{checkLogbookLocation("postgresql://a:b@c/d").text()});
    QVERIFY(rig.prompter.texts().constFirst().contains("~/.pgpass"));
    QVERIFY(!QFile::exists(rig.context->settingsPath(kLogbookSettingFile)));
    rig.prompter.messages.clear();

    // A logbook below a plain file, chosen and kept: the writes go through, said once.
    const QString plain = rig.dir.filePath(QStringLiteral("plain"));
    const QString below = plain + QStringLiteral("/logbook.sqlite");
    QVERIFY(testutil::writeBytes(plain, "x"));
    onDialog("frmLogbook", [&below](QDialog* d) {
        d->findChild<QRadioButton*>(QStringLiteral("OptSqlite"))->setChecked(true);
        d->findChild<QLineEdit*>(QStringLiteral("TxtFile"))->setText(below);
        clickButton(d, "CmdOK");
    });
    rig.command("mnuSet_Logbook")->trigger();
    QCOMPARE(recorder.location(), below);
    QCOMPARE(loadLogbookSetting(rig.context->settingsPath(kLogbookSettingFile)).location, below);
    QVERIFY(rig.connect());
    for (int step : {1, 2}) {
        rig.var(HvcId::HVC_I0_MAX).workingWord = maxBefore + step;
        rig.state.document.flags.markDataChanged();
        w.pageForm(Page::Config)->refreshObject();
        w.writePage();
        QCOMPARE(rig.unitWord(HvcId::HVC_I0_MAX), maxBefore + step);
    }
    QCoreApplication::processEvents();
    QCOMPARE(rig.prompter.messages.size(), 1);
    QVERIFY(!rig.prompter.messages[0].detail.isEmpty());
    QVERIFY(rig.panel(2).startsWith("Logbook not written: "));
    QVERIFY(rig.panel(2).endsWith("; kept in " + pendingFilePath()));
}

QTEST_MAIN(MainWindowTest)
#include "test_mainwindow.moc"
