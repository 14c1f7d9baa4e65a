// The track choice on the front end built in test code: the screen as it
// opens, a track's description in pages ending at "br" with the operator
// signs put in, the page buttons at both ends, back in two steps, and start
// setting the flow going on the track's first row.
#include "FrontEndSupport.h"

using namespace frontend;

namespace {

const std::string TIMES = "\xD7", DIVIDE = "\xF7";

class TrackChoiceTest : public FrontEndTest {
protected:
  void Open(const std::map<int, std::vector<std::string>>& descriptions) {
    ASSERT_NO_FATAL_FAILURE(WriteFrontEnd(descriptions));
    ASSERT_NO_FATAL_FAILURE(Enter(FRONT_END_TRACK_CHOICE));
    m_ui = Shown(TRACK_CHOICE_INTERFACE);
    ASSERT_NE(m_ui, nullptr);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < 5; ++i) lines.push_back(TextOf(m_ui, TRACK_FIRST_LINE_ITEM + i));
    return lines;
  }
  bool PanelShown() const { return m_ui->GetItem(TRACK_PANEL_ITEM)->GetVisibility(); }
  bool PageButtonsShown() const {
    return m_ui->GetItem(TRACK_PAGE_NEXT_ITEM)->GetVisibility() &&
           m_ui->GetItem(TRACK_PAGE_PREVIOUS_ITEM)->GetVisibility();
  }
  UiInterface* m_ui = nullptr;
};

TEST_F(TrackChoiceTest, ATracksDescriptionShowsPageByPageWithItsSigns) {
  ASSERT_NO_FATAL_FAILURE(Open({{2,
         {"Add and take away", "3 x 4 is twelve", "8 / 2", "Xylophone max", "line five", "line six", "br",
          "page two", "br", "last page"}}}));
  // Opened: the panel closed, start disabled, the texts blank.
  EXPECT_EQ(FrontEndScreen, FRONT_END_TRACK_CHOICE);
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(m_ui->GetItem(TRACK_PANEL_ITEM)->GetCursorInteractive());
  EXPECT_FALSE(PageButtonsShown());
  EXPECT_EQ(Look(m_ui, TRACK_START_ITEM), 0);
  for (int32_t i = 0; i < 8; ++i) EXPECT_FALSE(m_ui->GetItem(TRACK_FIRST_BUTTON_ITEM + i)->GetPixelAlphaCheck());
  EXPECT_EQ(TextOf(m_ui, TRACK_TITLE_ITEM), " ");
  EXPECT_NE(Shown(EXIT_BUTTON_INTERFACE), nullptr);

  Click(m_ui, TRACK_FIRST_BUTTON_ITEM + 2);
  EXPECT_EQ(g_GameGlobals.TrackIndex, 2);
  EXPECT_TRUE(PanelShown());
  EXPECT_TRUE(PageButtonsShown());
  EXPECT_EQ(Look(m_ui, TRACK_START_ITEM), 3);
  EXPECT_EQ(TextOf(m_ui, TRACK_TITLE_ITEM), "Addition Subtraction 3");
  // At most five lines; x, X and / become the signs, in words too.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Add and take away", "3 " + TIMES + " 4 is twelve", "8 " + DIVIDE + " 2",
                                               TIMES + "ylophone ma" + TIMES, "line five"}));

  // A track button does nothing while a description is open.
  Click(m_ui, TRACK_FIRST_BUTTON_ITEM + 5);
  EXPECT_EQ(g_GameGlobals.TrackIndex, 2);

  const struct {
    int32_t button;
    int32_t page;
    std::vector<std::string> lines;
  } steps[] = {
      {TRACK_PAGE_NEXT_ITEM, 1, {"page two", " ", " ", " ", " "}},
      {TRACK_PAGE_NEXT_ITEM, 2, {"last page", " ", " ", " ", " "}},
      {TRACK_PAGE_NEXT_ITEM, 2, {"last page", " ", " ", " ", " "}},  // past the end: nothing changes
      {TRACK_PAGE_PREVIOUS_ITEM, 1, {"page two", " ", " ", " ", " "}},
      {TRACK_PAGE_PREVIOUS_ITEM, 0, {"Add and take away", "3 " + TIMES + " 4 is twelve", "8 " + DIVIDE + " 2",
                                     TIMES + "ylophone ma" + TIMES, "line five"}},
      {TRACK_PAGE_PREVIOUS_ITEM, 0, {"Add and take away", "3 " + TIMES + " 4 is twelve", "8 " + DIVIDE + " 2",
                                     TIMES + "ylophone ma" + TIMES, "line five"}},
  };
  for (const auto& step : steps) {
    Click(m_ui, step.button);
    EXPECT_EQ(TrackDescriptionPage(), step.page);
    EXPECT_EQ(Lines(), step.lines) << step.page;
  }

  // Back closes the description first, then leaves for the sign-in screen.
  Click(m_ui, BACK_ITEM);
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(PageButtonsShown());
  EXPECT_EQ(Look(m_ui, TRACK_START_ITEM), 0);
  EXPECT_EQ(TextOf(m_ui, TRACK_TITLE_ITEM), " ");
  EXPECT_EQ(TextOf(m_ui, TRACK_NOTE_ITEM), " ");
  EXPECT_EQ(Lines(), std::vector<std::string>(5, " "));
  EXPECT_EQ(FrontEndScreen, FRONT_END_TRACK_CHOICE);
  EXPECT_EQ(EvEventManager::GetPendingLevel(), 0xFFFF);
  Click(m_ui, BACK_ITEM);
  EXPECT_EQ(FrontEndScreen, FRONT_END_SIGN_IN);
  EXPECT_EQ(EvEventManager::GetPendingLevel(), FRONT_END_LEVEL);
}

TEST_F(TrackChoiceTest, ADescriptionWithoutABreakIsOnePageAndStartPlaysTheTracksFirstRow) {
  ASSERT_NO_FATAL_FAILURE(Open({{2, {"one page", "only"}}}));
  Click(m_ui, TRACK_FIRST_BUTTON_ITEM + 2);
  Click(m_ui, TRACK_PAGE_NEXT_ITEM);
  EXPECT_EQ(TrackDescriptionPage(), 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"one page", "only", " ", " ", " "}));

  g_GameGlobals.RowIndex = 5;
  Click(m_ui, TRACK_START_ITEM);
  EXPECT_EQ(g_GameGlobals.RowIndex, 0);
  EXPECT_EQ(FrontEndScreen, FRONT_END_MOVIE);
  EXPECT_EQ(SqTextOf(MovieName), "Intro.wmv");
  EXPECT_EQ(EvEventManager::GetPendingLevel(), FRONT_END_LEVEL);
}

// Lines of any length convert whole; what is shown is the text rule's cut.
TEST_F(TrackChoiceTest, LongLinesConvertWhole) {
  std::string line;
  for (int i = 0; i < 150; ++i) line += i % 2 ? "/" : "x";
  UtString text(line.c_str(), R0_STRING_ANSI);
  ConvertOperatorSigns(&text);
  std::string expected;
  for (int i = 0; i < 150; ++i) expected += i % 2 ? DIVIDE : TIMES;
  EXPECT_EQ(SqTextOf(text), expected);
  UtString wide(L"8 / 2 x 1");
  ConvertOperatorSigns(&wide);
  EXPECT_EQ(SqTextOf(wide), "8 " + DIVIDE + " 2 " + TIMES + " 1");

  ASSERT_NO_FATAL_FAILURE(Open({{0, {line + line}}}));
  Click(m_ui, TRACK_FIRST_BUTTON_ITEM);
  const std::string shown = TextOf(m_ui, TRACK_FIRST_LINE_ITEM);
  EXPECT_EQ(shown, (expected + expected).substr(0, 255));
}

}  // namespace
