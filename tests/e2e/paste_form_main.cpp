// A small program to paste into: one window with three text fields, Tab
// moving from one to the next. Every change writes the three texts to the
// file named by the first argument (separated by the byte 0x1E), so a test
// reads what arrived. The second argument, when given, is the title. The
// third, when given, names a file that gets one line per change of the
// first field: the monotonic clock in nanoseconds (the clock of
// std::chrono::steady_clock in another process) and the field's text, line
// breaks as blanks, so a benchmark learns when a paste arrived.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <chrono>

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
    QFile stamps(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
    if (argc > 3 && !stamps.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return 3;
    auto stamp = [&] {
        // steady_clock is the monotonic clock the bench reads too.
        const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
        QByteArray line = QByteArray::number(ns) + ' ' + fields[0]->toPlainText().toUtf8().replace('\n', ' ') + '\n';
        stamps.write(line);
    };
    for (auto*& f : fields) {
        f = new QPlainTextEdit(&window);
        f->setTabChangesFocus(true);
        f->setFixedHeight(60);
        layout->addWidget(f);
    }
    // The stamp first: the arrival, not the file written after it.
    if (stamps.isOpen()) QObject::connect(fields[0], &QPlainTextEdit::textChanged, &window, stamp);
    for (auto* f : fields) QObject::connect(f, &QPlainTextEdit::textChanged, &window, write);
    write();
    window.resize(400, 260);
    window.show();
    fields[0]->setFocus();
    return app.exec();
}
