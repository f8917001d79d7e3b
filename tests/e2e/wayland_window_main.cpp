// sb_e2e_wayland_window: a native Wayland window (Qt on its wayland
// platform) that takes the keyboard focus and, when given formats, copies
// them at the first key typed into it, as a browser or a password manager
// does on Ctrl+C (a Wayland client may set the clipboard only in answer to
// the user's input).
//
//     sb_e2e_wayland_window <title> [<mime> <file> ...]
//
// Prints "active" when the window has the focus and "owned" once the
// clipboard is set; runs until SIGTERM.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QRasterWindow>

#include <functional>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s <title> [<mime> <file> ...]\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    auto* data = new QMimeData;
    for (int i = 2; i + 1 < argc; i += 2) {
        QFile file(QString::fromLocal8Bit(argv[i + 1]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i + 1]);
            return 2;
        }
        data->setData(QString::fromUtf8(argv[i]), file.readAll());
    }
    const bool copies = argc > 2;
    class Window : public QRasterWindow {
    public:
        std::function<void()> onKey;

    protected:
        void keyPressEvent(QKeyEvent*) override {
            if (onKey) onKey();
        }
    } window;
    window.setTitle(QString::fromLocal8Bit(argv[1]));
    window.resize(300, 200);
    bool done = false;
    QObject::connect(&window, &QWindow::activeChanged, &app, [&] {
        if (!window.isActive() || done) return;
        done = true;
        std::printf("active\n");
        std::fflush(stdout);
    });
    window.onKey = [&] {
        if (!copies) return;
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        window.onKey = nullptr;
        std::printf("owned\n");
        std::fflush(stdout);
    };
    window.show();
    return app.exec();
}
