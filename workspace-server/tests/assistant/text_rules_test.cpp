#include <gtest/gtest.h>

#include "assistant/local_model.h"
#include "assistant/text_rules.h"

namespace qv::assistant {
namespace {

TEST(TextRules, SpellingFixesKeepCaseAndLeaveCorrectTextAlone) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Teh plan is teh best", "The plan is the best"},
        {"i recieved it and i beleive it", "I received it and I believe it"},
        {"we met the the team", "we met the team"},
        {"that. That is fine", "that. That is fine"},
        {"Seperate lines\nstay seperate", "Separate lines\nstay separate"},
        {"nothing wrong here, 2 2 items", "nothing wrong here, 2 2 items"},
        {"Ich bin hier", "Ich bin hier"},
    };
    for (const auto& c : cases) EXPECT_EQ(fix_spelling(c.in), c.out) << c.in;
}

TEST(TextRules, SentenceExtractionKeepsTheOriginalOrderAndNeverInvents) {
    const std::string text =
        "Budgets are due Friday. The team lunch is on Tuesday. Friday budgets need the finance budget template. Parking is closed.";
    EXPECT_EQ(split_sentences(text).size(), 4U);
    EXPECT_EQ(extract_sentences(text, 2), "Budgets are due Friday. Friday budgets need the finance budget template.");
    EXPECT_EQ(extract_sentences(text, 10), text) << "asking for more sentences than exist keeps them all";
    EXPECT_EQ(extract_sentences("one line\nsecond line", 1), "one line");
    EXPECT_EQ(extract_sentences("", 3), "");
}

TEST(TextRules, CaseChangesAndSimplerWords) {
    EXPECT_EQ(change_case("hello wORLD. again", TextCase::title), "Hello World. Again");
    EXPECT_EQ(change_case("HELLO WORLD. AGAIN", TextCase::sentence), "Hello world. Again");
    EXPECT_EQ(simplify_words("In order to utilize the tool, obtain approval prior to launch."),
              "To use the tool, get approval before launch.");
    EXPECT_EQ(drop_fillers("it is really very simple"), "It is simple");
}

TEST(LocalModel, ActionsTheLocalModelCannotDoAreDeclinedPlainlyNotAnsweredWithTheInput) {
    struct Case {
        const char* action;
        const char* says;
    };
    const Case cases[] = {
        {"translate to japanese", "cannot translate"},
        {"changetone to friendly", "cannot change the tone"},
        {"continue", "cannot write new text"},
        {"longer", "cannot write new text"},
        {"what is the weather?", "cannot answer this question"},
    };
    for (const auto& c : cases) {
        BrainRequest request;
        request.message = "Some selected text.";
        request.action = c.action;
        auto answer = local_answer(request);
        EXPECT_NE(answer.find(c.says), std::string::npos) << c.action << ": " << answer;
        EXPECT_EQ(answer.find("Some selected text"), std::string::npos) << c.action;
    }
    BrainRequest typed;
    typed.message = "teh report";
    typed.action = "Please fix the spelling";
    EXPECT_EQ(local_answer(typed), "the report");
}

}  // namespace
}  // namespace qv::assistant
