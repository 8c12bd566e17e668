// Reference host: loads the R08 module at run time, hands it the connection
// settings text and opens its report windows, as the slaughterhouse system does.
#include "module/Version.h"
#include "module/r08.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Holds the library and the pointers resolved from it. Call nothing through them until load() has
// returned an empty string; openArchive needs its own null check even then.
struct Module {
    QLibrary library;
    R08_DBSyncXE_fn dbSync = nullptr;
    R08_SetEmpresa_fn setEmpresa = nullptr;
    R08_ShowReport_fn showV6 = nullptr;
    R08_ShowReport_fn showV8 = nullptr;
    R08_LibExit_fn libExit = nullptr;
    R08_LastError_fn lastError = nullptr;
    R08_Version_fn version = nullptr;
    // Since 1.1.0; null with an older module.
    R08_OpenArchive_fn openArchive = nullptr;
    // Set by finish(), which main reaches from two places, so that LibExit is called once.
    bool exited = false;

    // Returns an empty string on success, otherwise the message to show. Resolving the entry
    // points runs none of them, so the module is loaded but not started.
    QString load(const QString& path)
    {
        library.setFileName(path);
        if (!library.load())
            return library.errorString();
        // The compiler cannot check these casts: each name must be paired with the function type
        // that module/r08.h declares for it, or the call passes its arguments wrongly.
        dbSync = reinterpret_cast<R08_DBSyncXE_fn>(library.resolve("DBSyncXE"));
        setEmpresa = reinterpret_cast<R08_SetEmpresa_fn>(library.resolve("SetEmpresa"));
        showV6 = reinterpret_cast<R08_ShowReport_fn>(library.resolve("Ex_F_RMapeamentoCamaraResfriamentoV6"));
        showV8 = reinterpret_cast<R08_ShowReport_fn>(library.resolve("Ex_F_RMapeamentoCamaraResfriamentoV8"));
        libExit = reinterpret_cast<R08_LibExit_fn>(library.resolve("LibExit"));
        lastError = reinterpret_cast<R08_LastError_fn>(library.resolve("R08_LastError"));
        version = reinterpret_cast<R08_Version_fn>(library.resolve("R08_Version"));
        openArchive = reinterpret_cast<R08_OpenArchive_fn>(library.resolve("R08_OpenArchive"));
        // openArchive is left out of this test, so a module older than 1.1.0 still loads and only
        // the archive function is refused.
        if (!dbSync || !setEmpresa || !showV6 || !showV8 || !libExit || !lastError || !version)
            return QStringLiteral("%1 does not export the R08 entry points.").arg(path);
        return {};
    }

    // Tells how the last entry point call went, so read it before making another: each call first
    // clears the message. The text is copied into a QString because the module's pointer is valid
    // only until the next call.
    QString error() const
    {
        const char* text = lastError ? lastError() : nullptr;
        return text ? QString::fromUtf8(text) : QString();
    }

    // Does nothing if the module never loaded or has already been finished.
    void finish()
    {
        if (libExit && !exited) {
            libExit();
            exited = true;
        }
    }
};

// The module beside the program (as hosts deploy it), else in the library
// folder of an installation or of the build tree, else wherever the loader
// finds its SONAME.
QString defaultLibraryPath()
{
    // applicationDirPath() needs the application object, so main calls this function only after
    // creating it.
    const QDir here(QCoreApplication::applicationDirPath());
#if defined(_WIN32)
    return here.filePath(QStringLiteral("r08.dll"));
#else
    const QString soname = QStringLiteral(R08_LIBRARY_SONAME);
    // The folders are tried in this order, and in each one the SONAME comes before the plain name.
    // A libr08.so beside the program therefore wins over a SONAME file in ../lib.
    for (const QString& dir : {QStringLiteral("."), QStringLiteral(R08_LIBRARY_DIR_FROM_BIN), QStringLiteral("../lib")})
        for (const QString& name : {soname, QStringLiteral("libr08.so")})
            if (const QString path = here.filePath(dir + u'/' + name); QFile::exists(path))
                return QDir::cleanPath(path);
    // A bare name without a folder leaves the search to the system's loader.
    return soname;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the module starts: ensureApplication() in the module looks for an existing
    // application object and creates its own only when there is none.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("r08-host"));
    QApplication::setApplicationVersion(QStringLiteral(R08_VERSION_STRING));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reference host of the R08 report module."));
    parser.addHelpOption();
    QCommandLineOption settingsOption(QStringLiteral("settings"),
                                      QStringLiteral("Connection settings file (SERVER NAME=..., USER NAME=..., ...)."),
                                      QStringLiteral("file"));
    QCommandLineOption libraryOption(QStringLiteral("library"), QStringLiteral("Path of the module."),
                                     QStringLiteral("path"), defaultLibraryPath());
    QCommandLineOption openOption(QStringLiteral("open"), QStringLiteral("Open report version 6 or 8 at once."),
                                  QStringLiteral("version"));
    QCommandLineOption modalOption(QStringLiteral("modal"), QStringLiteral("Open it modally."));
    QCommandLineOption archiveOption(QStringLiteral("open-archive"),
                                     QStringLiteral("Show a saved report archive (*.r08) at once; no database needed."),
                                     QStringLiteral("file"));
    // An ordinary option rather than the parser's built-in one, which would print the
    // application's version and exit inside process(), before the module is loaded.
    QCommandLineOption versionOption(QStringLiteral("version"),
                                     QStringLiteral("Print the versions of the host and of the module it loads."));
    parser.addOptions({settingsOption, libraryOption, openOption, modalOption, archiveOption, versionOption});
    // Ends the program here on --help or on an unknown option, so nothing below runs in those
    // cases.
    parser.process(app);

    // Declared before the window and the handlers that capture it by reference, so it outlives
    // them.
    Module module;
    const QString problem = module.load(parser.value(libraryOption));
    if (parser.isSet(versionOption)) {
        // Loads the module without starting it: shows which library an
        // installation picks up.
        QTextStream out(problem.isEmpty() ? stdout : stderr);
        out << "r08-host " << QCoreApplication::applicationVersion() << '\n';
        if (problem.isEmpty())
            out << "libr08 " << module.version() << " (" << module.library.fileName() << ")\n";
        else
            out << problem << '\n';
        // The exit code tells a calling script whether the module could be loaded: 0 if so, 1 if
        // not.
        return problem.isEmpty() ? 0 : 1;
    }
    if (!problem.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("r08-host"), problem);
        return 1;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("r08-host"));
    auto* layout = new QVBoxLayout(&window);

    auto* connectionBox = new QGroupBox(QStringLiteral("Conexão"));
    auto* form = new QFormLayout(connectionBox);
    auto* settingsEdit = new QLineEdit(parser.value(settingsOption));
    auto* connectButton = new QPushButton(QStringLiteral("Conectar"));
    form->addRow(QStringLiteral("Arquivo de configuração"), settingsEdit);
    form->addRow(QString(), connectButton);
    auto* companyEdit = new QDoubleSpinBox;
    companyEdit->setDecimals(0);
    // Company codes are whole numbers here, though the entry point takes a double. A default
    // company outside 0 to 1e9 is moved to the nearer limit by setValue().
    companyEdit->setRange(0, 1e9);
    auto* companyButton = new QPushButton(QStringLiteral("Trocar empresa"));
    form->addRow(QStringLiteral("Empresa"), companyEdit);
    form->addRow(QString(), companyButton);
    layout->addWidget(connectionBox);

    auto* reportBox = new QGroupBox(QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));
    auto* reports = new QHBoxLayout(reportBox);
    auto* v6Modal = new QPushButton(QStringLiteral("Versão 6 (modal)"));
    auto* v6Modeless = new QPushButton(QStringLiteral("Versão 6"));
    auto* v8Modal = new QPushButton(QStringLiteral("Versão 8 (modal)"));
    auto* v8Modeless = new QPushButton(QStringLiteral("Versão 8"));
    auto* archiveButton = new QPushButton(QStringLiteral("Abrir arquivo do relatório ..."));
    for (auto* b : {v6Modal, v6Modeless, v8Modal, v8Modeless, archiveButton})
        reports->addWidget(b);
    layout->addWidget(reportBox);
    auto* status = new QLabel(QStringLiteral("Desconectado."));
    layout->addWidget(status);

    // The module shows its own error box; the host only notes the outcome.
    const auto after = [&](const QString& done) {
        // Must run straight after the entry point call it reports on, as a further call would
        // replace the outcome.
        const QString error = module.error();
        status->setText(error.isEmpty() ? done : QStringLiteral("Falhou: %1").arg(error));
    };

    // The handlers capture main's locals by reference. That holds because they run from the event
    // loop, while main is still inside app.exec().
    QObject::connect(connectButton, &QPushButton::clicked, [&] {
        // Opened without QIODevice::Text, so the line breaks reach the module as they stand in the
        // file; its own splitting accepts CR, LF and CR LF.
        QFile file(settingsEdit->text());
        if (!file.open(QIODevice::ReadOnly)) {
            status->setText(QStringLiteral("Não foi possível ler %1.").arg(settingsEdit->text()));
            return;
        }
        // Kept in a variable because the module gets only a pointer into it; QByteArray ends the
        // data with the zero byte a C string needs.
        const QByteArray text = file.readAll();
        module.dbSync(0, 0, text.constData());
        after(QStringLiteral("Conectado."));
        // The company box starts at the settings' default company.
        for (const QString& line : QString::fromLocal8Bit(text).split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")))) {
            // For "DEFAULT COMPANY=12" eq is 15, so the name is the first 15 characters and the
            // value starts at 16, giving 12. A value that is not a number gives 0.
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0 && line.left(eq).compare(QLatin1String("DEFAULT COMPANY"), Qt::CaseInsensitive) == 0) {
                // Only fills the box: SetEmpresa is called when the user presses the button, not
                // when the value changes.
                companyEdit->setValue(line.mid(eq + 1).toDouble());
                break;
            }
        }
    });
    QObject::connect(companyButton, &QPushButton::clicked, [&] {
        module.setEmpresa(companyEdit->value());
        after(QStringLiteral("Empresa %1.").arg(companyEdit->value()));
    });
    // With the modal flag the call returns after the window has closed, so the status changes only
    // then.
    QObject::connect(v6Modal, &QPushButton::clicked, [&] { module.showV6(0, 1); after(QStringLiteral("Pronto.")); });
    // Without the flag the call returns as soon as the window is shown, and the status changes
    // while it is still open.
    QObject::connect(v6Modeless, &QPushButton::clicked, [&] { module.showV6(0, 0); after(QStringLiteral("Pronto.")); });
    QObject::connect(v8Modal, &QPushButton::clicked, [&] { module.showV8(0, 1); after(QStringLiteral("Pronto.")); });
    QObject::connect(v8Modeless, &QPushButton::clicked, [&] { module.showV8(0, 0); after(QStringLiteral("Pronto.")); });
    const auto showArchive = [&](const QString& fileName) {
        // Both the button and --open-archive come through here, so this one test covers an older
        // module for both.
        if (!module.openArchive) {
            status->setText(QStringLiteral("Este módulo (%1) não abre arquivos do relatório.").arg(module.version()));
            return;
        }
        // The temporary UTF-8 copy lives until the end of this statement, which spans the whole
        // call.
        module.openArchive(fileName.toUtf8().constData());
        after(QStringLiteral("Pronto."));
    };
    QObject::connect(archiveButton, &QPushButton::clicked, [&] {
        // Returns an empty name when the user cancels; the module is then not called and the
        // status stays as it was.
        const QString fileName = QFileDialog::getOpenFileName(&window, QStringLiteral("Abrir arquivo do relatório"),
                                                              QString(),
                                                              QStringLiteral("Arquivo do relatório (*.r08)"));
        if (!fileName.isEmpty())
            showArchive(fileName);
    });
    // Finishes the module while the application object still exists, since LibExit deletes search
    // windows that need it.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] { module.finish(); });

    window.show();

    // A zero timer waits for the event loop, so the window is up before a connection error can
    // appear. The three start-up actions are queued in this order, which starts the connection
    // before --open is handled.
    if (!settingsEdit->text().isEmpty())
        QTimer::singleShot(0, connectButton, &QPushButton::click);
    if (parser.isSet(archiveOption)) {
        const QString fileName = parser.value(archiveOption);
        // The name is captured by value because the local variable is gone by the time the timer
        // fires.
        QTimer::singleShot(0, &window, [&, fileName] { showArchive(fileName); });
    }
    if (parser.isSet(openOption)) {
        const bool modal = parser.isSet(modalOption);
        const QString version = parser.value(openOption);
        QTimer::singleShot(0, &window, [&, modal, version] {
            // A connection that failed just before leaves its message here. Opening a report would
            // clear that message, so the start-up stops instead. With no earlier call the message
            // is empty and the report opens.
            if (!module.error().isEmpty())
                return;
            // Only the exact text "8" selects version 8; any other value opens version 6.
            if (version == QLatin1String("8"))
                module.showV8(0, modal ? 1 : 0);
            else
                module.showV6(0, modal ? 1 : 0);
            after(QStringLiteral("Pronto."));
        });
    }

    const int result = app.exec();
    // Has no effect when aboutToQuit has already finished the module.
    module.finish();
    return result;
}
