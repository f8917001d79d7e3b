// sb_e2e_clip_owner: owns the X clipboard with several formats at once, the
// way a browser or a password manager does (xclip offers only one target).
//
//     sb_e2e_clip_owner <mime> <file> [<mime> <file> ...]
//
// Each file's bytes are offered under its MIME type. Prints "owned" on stdout
// once the clipboard is set, and exits when another program takes the
// clipboard over or on SIGTERM.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3 || (argc - 1) % 2 != 0) {
        std::fprintf(stderr, "usage: %s <mime> <file> [<mime> <file> ...]\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    auto* data = new QMimeData;
    for (int i = 1; i + 1 < argc; i += 2) {
        QFile file(QString::fromLocal8Bit(argv[i + 1]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i + 1]);
            return 2;
        }
        data->setData(QString::fromUtf8(argv[i]), file.readAll());
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    if (!clipboard->ownsClipboard()) {
        std::fprintf(stderr, "could not take the clipboard\n");
        return 1;
    }
    std::printf("owned\n");
    std::fflush(stdout);
    QObject::connect(clipboard, &QClipboard::changed, &app, [&](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) app.quit();
    });
    return app.exec();
}
