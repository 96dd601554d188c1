#include <core/language/Language.h>

#include <QApplication>
#include <gtest/gtest.h>

namespace {
// Each test starts in Spanish, the program's default language, whatever the test
// before it chose.
class SpanishAtEachStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Language::use(Language::kSpanishKey); }
};
} // namespace

// Widget tests run on Qt's offscreen platform unless the caller chose another.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SpanishAtEachStart);
    return RUN_ALL_TESTS();
}
