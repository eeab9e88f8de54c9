// Typing into a text field: what it keeps, how focus comes and goes, and the keys it takes from
// the game while it has the focus; the chat's history view and the chat's Return key.
#include "engine/input/Keyboard.h"
#include "engine/input/TouchScreen.h"
#include "game/online/ChatHistory.h"
#include "game/online/ChatManager.h"
#include "game/online/TextInput.h"
#include "platform/input.h"
#include "tests/engine/ui/UiFixture.h"

namespace kv {
namespace {

class TextInputTest : public test::UiFixture {
protected:
    TextInputTest() {
        // The field and the button do not overlap, so a click on the button is a press outside the
        // field.
        field = MakeImage("Field", root(), {100, 100, 600, 90})->gameObject()->AddComponent<TextInput>();
        other = MakeButton("Other", root(), {100, 400, 300, 90});
    }
    Keyboard& keys() { return Keyboard::Of(engine); }
    void Tap(KeyCode key) {
        keys().QueueDown(key);
        keys().QueueUp(key);
        engine.TickFrames(2);
    }
    TextInput* field;
    Button* other;
};

TEST_F(TextInputTest, TypingKeepsWholeCharactersUpToTheLimitAndNoControlCharacters) {
    // A limit of 0 means no limit, and the limit counts characters: the three kept in the third
    // case take 2 + 3 + 3 = 8 bytes. A cut sequence loses only its broken part, so "\xC3(y" keeps
    // the bracket. Some literals are split in two because a hex escape swallows the hex digits
    // behind it: "\x7Fe" would be read as one number.
    struct Case {
        int limit;
        std::string before, typed, after;
    } cases[] = {
        {0, "", "Konvoi malam", "Konvoi malam"},
        {6, "abc", "defgh", "abcdef"},
        {3, "", "\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC"},  // é日本 of é日本語
        {0, "", "\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},                                     // a 4-byte emoji
        {0, "", "a\tb\nc\rd\x7F" "e\xC2\x85" "f\x1B", "abcdef"},                               // C0, DEL, C1
        {0, "", "x\xFF\xC3(y", "x(y"},                                                          // stray and cut bytes
        {0, "", "\xED\xA0\x80z\xC0\xAFq", "zq"},                                                // a surrogate, an overlong '/'
        {4, "abcd", "e", "abcd"},
    };
    for (const auto& c : cases) {
        // The limit and the starting text are set before typing. Type appends to what is there, so
        // "abc" with a limit of 6 takes only "def" of "defgh".
        field->characterLimit = c.limit;
        field->SetText(c.before);
        field->Type(c.typed);
        EXPECT_EQ(field->text(), c.after) << "typed \"" << c.typed << "\" after \"" << c.before << "\"";
    }
    // Clears the limit of 4 left by the last case. The new text has three characters in 1 + 2 + 4
    // bytes, and a backspace must take a whole one. The fourth backspace meets an empty field and
    // changes nothing.
    field->characterLimit = 0;
    field->SetText("a\xC3\xA9\xF0\x9F\x98\x80");
    for (const char* left : {"a\xC3\xA9", "a", "", ""}) {
        field->Backspace();
        EXPECT_EQ(field->text(), left);
    }
}

TEST_F(TextInputTest, APressFocusesTheFieldWhichThenTakesTheTypedTextAndTheTypingKeys) {
    int submitted = 0;
    std::string sent;
    // The listener gets the text as an argument, and the counter shows that one Return submits
    // exactly once.
    field->onSubmit.AddListener([&](const std::string& text) {
        ++submitted;
        sent = text;
    });
    keys().QueueText("lost");  // nobody focused: nobody takes it
    engine.Tick();
    EXPECT_FALSE(keys().typedTaken());
    EXPECT_FALSE(keys().textWanted());

    ASSERT_TRUE(UiPointer::Click(field->gameObject()));
    engine.Tick();
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(keys().textWanted()) << "the backend starts its text input";
    keys().QueueText("halo");
    keys().QueueDown(KeyCode::W);  // the key behind the typed "w" does not press the throttle
    engine.Tick();
    EXPECT_EQ(field->text(), "halo");
    EXPECT_TRUE(keys().typedTaken());
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    // W is released here so that the later QueueDown is a new press, which the game should then
    // see.
    keys().QueueUp(KeyCode::W);
    Tap(KeyCode::Backspace);
    EXPECT_EQ(field->text(), "hal");
    Tap(KeyCode::Return);
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(sent, "hal");

    // A press elsewhere lets go: text and keys go back to the game.
    ASSERT_TRUE(UiPointer::Click(other->gameObject()));
    engine.Tick();
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(keys().textWanted()) << "the backend stops its text input";
    keys().QueueText("zz");
    keys().QueueDown(KeyCode::W);
    engine.Tick();
    EXPECT_EQ(field->text(), "hal");
    EXPECT_TRUE(Input::GetKey(KeyCode::W));

    // A field hidden while focused lets go too.
    field->Focus();
    engine.Tick();
    field->gameObject()->SetActive(false);
    // There is no tick between hiding and checking, so the focus has to go during SetActive itself
    // and not on the next frame.
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

TEST_F(TextInputTest, AFloodOfTypedTextIsCutAtACharacterBoundary) {
    field->Focus();
    engine.Tick();
    std::string flood;
    // The flood alone is as long as the queue allows, and the "x" queued first takes one of those
    // bytes. That leaves an odd number for two-byte characters: with a bound of 8, "x" and three é
    // make 7 bytes, and the last byte stays unused.
    for (std::size_t i = 0; i < Keyboard::kMaxQueuedText; i += 2) flood += "\xC3\xA9";  // é, 2 bytes
    keys().QueueText("x");
    keys().QueueText(flood);
    engine.Tick();
    EXPECT_EQ(field->text().size(), Keyboard::kMaxQueuedText - 1) << "the é that did not fit whole is left out";
}

class ChatHistoryTest : public test::UiFixture {
protected:
    ChatHistoryTest() {
        auto* view = MakeImage("History", root(), {100, 100, 700, 300})->gameObject();
        shown = MakeRect("Text", view->transform(), {0, 0, 700, 300})->gameObject()->AddComponent<Text>();
        history = view->AddComponent<ChatHistory>();
        history->text = shown;
        // Three visible lines of 30 units each are the base for the scroll limits and drag
        // distances in the tests below.
        history->visibleLines = 3;
        history->lineHeight = 30.0f;
        engine.Tick();
    }
    // Both ends are included, and each line brings its own newline. The shown text has none after
    // its last line.
    void Fill(int from, int to) {
        for (int i = from; i <= to; ++i) history->Add("line " + std::to_string(i) + "\n");
    }
    Text* shown;
    ChatHistory* history;
};

TEST_F(ChatHistoryTest, ItShowsTheNewestLinesKeepsABoundedHistoryAndScrollsBackWithinIt) {
    Fill(1, ChatHistory::kMaxLines + 5);
    ASSERT_EQ(history->lines().size(), static_cast<std::size_t>(ChatHistory::kMaxLines));
    EXPECT_EQ(history->lines().front(), "line 6") << "the oldest lines went";
    EXPECT_EQ(shown->text(), "line 103\nline 104\nline 105");
    struct Step {
        int scroll;
        int back;
        std::string first;
    } steps[] = {{2, 2, "line 101"}, {1000, 97, "line 6"}, {-1000, 0, "line 103"}, {-1, 0, "line 103"}};
    for (const auto& s : steps) {
        history->Scroll(s.scroll);
        EXPECT_EQ(history->scrollBack(), s.back) << "after " << s.scroll;
        EXPECT_EQ(shown->text().substr(0, shown->text().find('\n')), s.first);
    }
    history->Scroll(10);
    Fill(106, 106);
    EXPECT_EQ(history->scrollBack(), 0) << "a new line scrolls to the bottom";
    EXPECT_FLOAT_EQ(history->verticalNormalizedPosition(), 0.0f);
    history->SetVerticalNormalizedPosition(1.0f);
    EXPECT_EQ(shown->text().substr(0, 7), "line 7\n");
}

TEST_F(ChatHistoryTest, TheWheelAndADragOverTheViewScrollIt) {
    Fill(1, 10);
    auto& screen = TouchScreen::Of(engine);
    // The first position lies over the view and the later one outside it. The mouse has to be
    // moved before the wheel turns, since the position decides who gets the scroll.
    screen.QueueMouseMove({400, 250});
    screen.QueueMouseWheel(2.0f);
    engine.Tick();
    EXPECT_EQ(history->scrollBack(), 2);
    screen.QueueMouseMove({1500, 900});  // the wheel elsewhere leaves it
    screen.QueueMouseWheel(1.0f);
    engine.Tick();
    EXPECT_EQ(history->scrollBack(), 2);

    // A drag down by three lines' height shows three older lines; back up to the newest.
    events->PointerDown(5, {400, 300});
    // The drag falls by 50 and then by 40 units. Rounded down separately, these would be one line
    // each; together they are 90 units, or three lines of 30, so the remainder of a move must not
    // be lost. Two lines were already scrolled back, which makes five.
    events->PointerMove(5, {400, 250});
    events->PointerMove(5, {400, 210});
    EXPECT_EQ(history->scrollBack(), 5);
    // This ends 100 units above the starting point, more than the two lines the drag began with,
    // so the position stops at 0.
    events->PointerMove(5, {400, 400});
    EXPECT_EQ(history->scrollBack(), 0);
    events->PointerUp(5, {400, 400});
}

TEST_F(TextInputTest, ReturnFocusesTheChatThenSendsOrLetsGoAndAClickAwayIsNotUndone) {
    auto* chat = GameObject::Create("Chat")->AddComponent<ChatManager>();
    // The chat works on the field of this fixture, and it is assigned before the first tick.
    chat->TextSend = field;
    engine.Tick();
    Tap(KeyCode::Return);
    EXPECT_TRUE(field->isFocused());
    Tap(KeyCode::Return);  // empty: lets go, nothing sent
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(chat->isSelect);

    Tap(KeyCode::Return);
    keys().QueueText("otw");
    engine.Tick();
    ASSERT_EQ(field->text(), "otw");
    ASSERT_TRUE(UiPointer::Click(other->gameObject()));  // the player taps the steering
    // Several frames pass so that a chat trying to take the focus back has the chance to do so and
    // fail the check.
    engine.TickFrames(3);
    EXPECT_FALSE(field->isFocused()) << "a half-typed line does not take the keys back";
    chat->ShortcutSmileys = {":)"};
    // The index picks from ShortcutSmileys. The emoticon goes after the half-typed text with a
    // space between them, and the field gets the focus back so that typing can go on.
    chat->AddSmiley(0);  // an emoticon does
    engine.Tick();
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->text(), "otw :)");
    Tap(KeyCode::Return);  // sent (offline nothing leaves) and cleared
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(field->isFocused());
}

}  // namespace
}  // namespace kv
