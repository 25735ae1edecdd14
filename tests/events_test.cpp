/*
 * Puts events on SDL's real queue and checks how many Poll takes and when the quit flag is set.
 * Each test starts with an empty queue, because a leftover event would use up a poll that the test
 * counts.
 */
#include "viewer/events.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void Push(Uint32 type) {
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = type;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

class EventsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Pumping first moves pending system events into the queue, where the flush can remove them.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override { SDL_Quit(); }
};

TEST_F(EventsTest, EachPollTakesOneEventAndOnlyQuitSetsTheFlag) {
  CEvents pump;
  EXPECT_FALSE(pump.QuitRequested());
  Push(SDL_KEYDOWN);
  Push(SDL_MOUSEMOTION);
  Push(SDL_MOUSEBUTTONDOWN);
  Push(SDL_QUIT);
  // The three events ahead of the quit cost one poll each.
  for (int poll = 1; poll <= 3; ++poll) {
    pump.Poll();
    EXPECT_FALSE(pump.QuitRequested()) << "poll " << poll;
  }
  pump.Poll();
  EXPECT_TRUE(pump.QuitRequested());
  EXPECT_EQ(
      SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT),
      0)
      << "four polls took exactly the four events";
}

TEST_F(EventsTest, FlagStaysSetAndEmptyPollsChangeNothing) {
  CEvents pump;
  pump.Poll();
  EXPECT_FALSE(pump.QuitRequested());
  Push(SDL_QUIT);
  pump.Poll();
  pump.Poll();
  Push(SDL_KEYUP);
  pump.Poll();
  EXPECT_TRUE(pump.QuitRequested());
}

}  // namespace
