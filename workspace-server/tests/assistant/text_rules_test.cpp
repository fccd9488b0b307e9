/*
 * Checks the text rules directly and then the local model that applies them to a request. A
 * request's action, either an id or a typed question, is matched to an intent; local_answer then
 * edits the message or declines, giving the reason as its text and setting refused. Most tests are
 * tables of input and exact output, and many rows are there to show what must stay unchanged:
 * other languages, code, addresses, Markdown markers and lookalike words.
 */
#include "assistant/text_rules.h"

#include <gtest/gtest.h>

#include <optional>

#include "assistant/local_model.h"

namespace qv::assistant {
namespace {

TEST(TextRules, SpellingFixesKeepCaseAndLeaveCorrectTextAlone) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A doubled word is dropped when it directly repeats, as in "the the". In "that. That" a
    // sentence ends in between, and in "2 2 items" the repeat is a number, so both stay. A
    // corrected word keeps its capital: Teh becomes The.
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
    // The first and third sentences share "Friday" and "budgets", while lunch and parking stand
    // apart. The two chosen come out in the order of the text, not by score.
    EXPECT_EQ(extract_sentences(text, 2), "Budgets are due Friday. Friday budgets need the finance budget template.");
    EXPECT_EQ(extract_sentences(text, 10), text) << "asking for more sentences than exist keeps them all";
    // A line break ends a sentence even where there is no full stop.
    EXPECT_EQ(extract_sentences("one line\nsecond line", 1), "one line");
    EXPECT_EQ(extract_sentences("", 3), "");
}

TEST(TextRules, CaseChangesAndSimplerWords) {
    // The rest of a word is lowered as well, so wORLD becomes World and not WORLD.
    EXPECT_EQ(change_case("hello wORLD. again", TextCase::title), "Hello World. Again");
    EXPECT_EQ(change_case("HELLO WORLD. AGAIN", TextCase::sentence), "Hello world. Again");
    // The first phrase opens the sentence, so its replacement takes over the capital: "In order
    // to" becomes "To".
    EXPECT_EQ(simplify_words("In order to utilize the tool, obtain approval prior to launch."),
              "To use the tool, get approval before launch.");
    // Two fillers in a row go together with their spaces, leaving a single space between "is" and
    // "simple".
    EXPECT_EQ(drop_fillers("it is really very simple"), "It is simple");
}

TEST(LocalModel, ActionsTheLocalModelCannotDoAreDeclinedPlainlyNotAnsweredWithTheInput) {
    struct Case {
        const char* action;
        const char* says;
    };
    // The text must name what cannot be done. Two actions may share a reason: "continue" and
    // "longer" both ask for new text.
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
        EXPECT_NE(answer.text.find(c.says), std::string::npos) << c.action << ": " << answer.text;
        // Handing the input back would look like a finished edit, so no part of the refusal may
        // repeat it.
        EXPECT_EQ(answer.text.find("Some selected text"), std::string::npos) << c.action;
        EXPECT_TRUE(answer.refused) << c.action;
    }
    BrainRequest typed;
    typed.message = "teh report";
    // A typed sentence has to reach the same edit as the id "spelling".
    typed.action = "Please fix the spelling";
    EXPECT_EQ(local_answer(typed).text, "the report");
    EXPECT_FALSE(local_answer(typed).refused);
}

TEST(LocalModel, QuestionsAreMatchedByActionIdOrWholeWords) {
    struct Case {
        const char* question;
        std::optional<Intent> intent;
    };
    // Words are matched whole: "milestones" contains "tone" and "spellbook" contains "spell", yet
    // neither gives an intent. Where two could match, the more specific one wins: "rewrite" alone
    // means improve, but with "tone" it is a change of tone, and "write a shorter version" is
    // shorter, not write.
    const Case cases[] = {
        {"spelling", Intent::spelling},
        {"changetone to formal", Intent::change_tone},
        {"translate to japanese", Intent::translate},
        {"writearticle", Intent::write},
        {"list the milestones", std::nullopt},
        {"rewrite this", Intent::improve},
        {"rewrite this in a friendly tone", Intent::change_tone},
        {"write a shorter version", Intent::shorter},
        {"what does the spellbook say?", std::nullopt},
        {"who wrote this?", std::nullopt},
        {"Please fix the spelling", Intent::spelling},
        {"TL;DR please", Intent::summarize},
        {"make this upper case", Intent::upper},
        {"summarize", Intent::summarize},
        {"make it longer", Intent::write},
    };
    for (const auto& c : cases)
        EXPECT_EQ(intent_of(c.question), c.intent) << c.question;
}

TEST(TextRules, EnglishOnlyCorrectionsStayOutOfOtherLanguages) {
    struct Case {
        const char* in;
        Language language;
        const char* out;
    };
    // The same letters can be right elsewhere: "im" and "die die" in German, "i" as an Italian
    // article. Text too short to place is unknown and gets the plain misspellings fixed but not
    // the English pronoun, so "i recieved" becomes "i received" with its small i.
    const Case cases[] = {
        {"Wir sind im Haus und i bin hier", Language::other, "Wir sind im Haus und i bin hier"},
        {"Er wich aus, die die Regeln kennen", Language::other,
         "Er wich aus, die die Regeln kennen"},
        {"Je suis dans la maison, im Zimmer", Language::other, "Je suis dans la maison, im Zimmer"},
        {"Ik ben in het huis en dat is mooi", Language::other, "Ik ben in het huis en dat is mooi"},
        {"Non so se i ragazzi sono a casa", Language::other, "Non so se i ragazzi sono a casa"},
        {"Yo vivo en la casa y el perro es grande", Language::other,
         "Yo vivo en la casa y el perro es grande"},
        {"im sure that i can do it and ive seen teh plan", Language::english,
         "I'm sure that I can do it and I've seen the plan"},
        {"teh report", Language::unknown, "the report"},
        {"im Haus", Language::other, "im Haus"},
        {"i recieved", Language::unknown, "i received"},
    };
    for (const auto& c : cases) {
        // The guess is checked beside the correction, so a wrong edit can be traced to a wrong
        // language or to the rule itself.
        EXPECT_EQ(guess_language(c.in), c.language) << c.in;
        EXPECT_EQ(fix_spelling(c.in), c.out) << c.in;
    }
}

TEST(TextRules, SpellingLeavesMarkdownCodeAndAddressesAlone) {
    // In a link the visible words are corrected and the target is not, since a changed address
    // would lead elsewhere. Code spans keep even a doubled word.
    EXPECT_EQ(
        fix_spelling("Use `teh teh` and see [teh docs](https://teh.example/teh) or "
                     "https://x.example/recieve"),
        "Use `teh teh` and see [the docs](https://teh.example/teh) or https://x.example/recieve");
    // Emphasis marks touch the word without a space, and must neither hide the misspelling nor get
    // lost.
    EXPECT_EQ(fix_spelling("**Teh** plan is _realy_ good"), "**The** plan is _really_ good");
}

TEST(LocalModel, EditsKeepEachLinesMarkdownBlockMarker) {
    struct Case {
        const char* action;
        const char* in;
        const char* out;
    };
    // Markers, indentation and blank lines pass through, and the edit starts after the marker, so
    // "* it is" becomes "* It is". A fenced block keeps its words and its runs of spaces.
    // Shortening works on each paragraph by itself: four sentences become two, while a lone
    // sentence stays and only loses its filler.
    const Case cases[] = {
        {"spelling", "# Teh plan\n\n- teh first\n  - recieve it\n1. **Teh** end",
         "# The plan\n\n- the first\n  - receive it\n1. **The** end"},
        {"improve", "## the   plan\n\n* it is teh best\n> quoted  text",
         "## The plan\n\n* It is the best\n> Quoted text"},
        {"simplify", "- [ ] utilize the tool\n\n```\nutilize   this\n```",
         "- [ ] Use the tool\n\n```\nutilize   this\n```"},
        {"shorter", "# Budget\n\nIt is really simple.\n\nOne. Two. Three. Four.",
         "# Budget\n\nIt is simple.\n\nOne. Two."},
        {"make this upper case", "### plan\n- item", "### PLAN\n- ITEM"},
    };
    for (const auto& c : cases) {
        BrainRequest request;
        request.message = c.in;
        request.action = c.action;
        EXPECT_EQ(local_answer(request).text, c.out) << c.action;
    }
    // Unlike the edits above, a summary joins the lines into one text to choose from. Three short
    // pieces leave one, the heading, and its # is gone.
    BrainRequest summary;
    summary.message = "# Launch\n\n- The launch moves to May.\n- Lunch was good.";
    summary.action = "summarize";
    EXPECT_EQ(local_answer(summary).text, "Launch") << "a summary is prose, without the markers";
}

}  // namespace
}  // namespace qv::assistant
