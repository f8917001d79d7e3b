// A small program to paste into: one window with three text fields, Tab
// moving from one to the next. Every change writes the three texts to the
// file named by the first argument (separated by the byte 0x1E), so a test
// reads what arrived. The second argument, when given, is the title.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QWidget>

#include <array>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QWidget window;
    window.setWindowTitle(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("Paste Form"));
    auto* layout = new QVBoxLayout(&window);
    std::array<QPlainTextEdit*, 3> fields{};
    auto write = [&] {
        QByteArray bytes;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) bytes += '\x1e';
            bytes += fields[i]->toPlainText().toUtf8();
        }
        QSaveFile file(out);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
            file.commit();
        }
    };
    for (auto*& f : fields) {
        f = new QPlainTextEdit(&window);
        f->setTabChangesFocus(true);
        f->setFixedHeight(60);
        layout->addWidget(f);
        QObject::connect(f, &QPlainTextEdit::textChanged, &window, write);
    }
    write();
    window.resize(400, 260);
    window.show();
    fields[0]->setFocus();
    return app.exec();
}
