// The print job carries the clip's title: as the job's name, inside the PDF
// it writes, and as the proposed PDF file name.
#include "shell/print_job.h"
#include "support/temp_folder.h"

#include <QGuiApplication>
#include <QPrinter>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace sb::shell {
namespace {

TEST(PrintJobTest, FileNameFromTheTitle) {
    const std::pair<QString, QString> cases[] = {
        {"Meeting notes", "Meeting notes.pdf"},
        {"a/b\tc", "a_b_c.pdf"},
        {"  ../../etc/passwd ", "_.._etc_passwd.pdf"},
        {"", "clip.pdf"},
        {"...", "clip.pdf"},
        {QString(300, 'x'), QString(120, 'x') + ".pdf"},
    };
    for (const auto& [title, name] : cases) EXPECT_EQ(PdfFileNameFor(title), name) << title.toStdString();
}

TEST(PrintJobTest, ThePdfIsTitledAfterTheClip) {
    int argc = 1;
    char arg0[] = "print_job_test";
    char* argv[] = {arg0, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    test::TempFolder t;
    QPrinter printer(QPrinter::HighResolution);
    NamePrintJob(printer, QStringLiteral("Invoice 42"));
    EXPECT_EQ(printer.docName(), "Invoice 42");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((t / "out.pdf").string()));
    QTextDocument document(QStringLiteral("the clip's text"));
    document.print(&printer);
    const std::string pdf = t.read("out.pdf");
    // PDF text strings are written as UTF-16 with a byte order mark.
    std::string utf16 = "\xfe\xff";
    for (const char c : std::string("Invoice 42")) utf16 += std::string{'\0', c};
    const bool plain = pdf.find("/Title (Invoice 42)") != std::string::npos;
    EXPECT_TRUE(plain || pdf.find(utf16) != std::string::npos) << pdf.substr(0, 600);
}

}  // namespace
}  // namespace sb::shell
