/*
 * Tests QuitQuestion, which puts a quit prompt beside a ProgressView and reads the answer from a
 * file descriptor. With a terminal, each redraw of the progress line carries the question until a
 * whole typed line answers it. Without one, the answer is no at once.
 */
#include "cli/QuitQuestion.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using Lumo::Cli::ProgressView;
using Lumo::Cli::QuitQuestion;

// On a terminal the question rides on the redrawn progress line, and the
// answer is read without ever waiting: the transfer's progress keeps moving
// while the user types.
TEST(QuitQuestionTest, ProgressGoesOnWhileTheUserAnswers) {
    int keys[2];
    // A pipe stands in for the keyboard: the question reads keys[0], and the test types into
    // keys[1].
    ASSERT_EQ(pipe(keys), 0);
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    ProgressView view(out, true, 1000);
    QuitQuestion question(out, keys[0], view, true);
    question.ask();
    EXPECT_FALSE(question.answer()) << "nothing typed yet";
    view.show(100);
    ASSERT_EQ(write(keys[1], "y", 1), 1);
    EXPECT_FALSE(question.answer()) << "a line is not complete before Enter";
    view.show(200);
    // 'y' and 'es\n' together make the line "yes". Once it is answered, the question is no longer
    // asked, and the next redraw ends with the byte count alone.
    ASSERT_EQ(write(keys[1], "es\n", 3), 3);
    auto answer = question.answer();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(*answer);
    EXPECT_FALSE(question.isAsked());
    view.show(300);
    std::fclose(out);
    std::string shown(text, size);
    std::free(text);
    EXPECT_NE(shown.find(" 10%  100/1000 bytes  Do you really want to quit? [y/N] "),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find(" 20%  200/1000 bytes  Do you really want to quit? [y/N] "),
              std::string::npos);
    EXPECT_EQ(shown.substr(shown.size() - 14), "300/1000 bytes") << "the question is gone";
    close(keys[0]);
    close(keys[1]);
}

TEST(QuitQuestionTest, WithoutATerminalTheAnswerIsNoAtOnce) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* err = open_memstream(&text, &size);
    ProgressView view(err, false, 1000);
    // There is no descriptor (-1) and no terminal, so nothing is read and the question is written
    // with a newline after it.
    QuitQuestion question(err, -1, view, false);
    question.ask();
    auto answer = question.answer();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    std::fclose(err);
    EXPECT_NE(std::string(text, size).find("Do you really want to quit? [y/N] \n"),
              std::string::npos);
    std::free(text);
}
