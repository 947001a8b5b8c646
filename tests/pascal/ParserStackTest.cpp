// Long-lived parser-stack threads: a parse on one runs in place and still has
// the stack for the deepest nesting the parser allows, parse after parse.
#include "pascal/ParserStack.h"
#include "pascal/SimplePasPar.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace iw::pascal;

namespace {

std::u16string Repeat(std::u16string_view APiece, int ACount) {
  std::u16string Text;
  for (int I = 0; I < ACount; ++I)
    Text += APiece;
  return Text;
}

// The thread the work of RunWithParserStack ran on, called from the current thread.
std::thread::id WorkThread() {
  std::thread::id Id;
  RunWithParserStack([&] { Id = std::this_thread::get_id(); });
  return Id;
}

TEST(ParserStack, WorkRunsInPlaceOnlyOnAParserStackThread) {
  struct TSeen {
    bool OnStack = true;
    bool InPlace = true;
  };
  TSeen Plain, Stacked;
  std::thread([&] {
    Plain = {OnParserStack(), WorkThread() == std::this_thread::get_id()};
  }).join();
  TParserStackThread([&] {
    Stacked = {OnParserStack(), WorkThread() == std::this_thread::get_id()};
  }).join();
  EXPECT_FALSE(Plain.OnStack);
  EXPECT_FALSE(Plain.InPlace);
  EXPECT_TRUE(Stacked.OnStack);
  EXPECT_TRUE(Stacked.InPlace);
  EXPECT_FALSE(OnParserStack());
}

// Nesting past the limit, parsed in place three times on one thread: the
// parser's own limit ends each parse, never the stack.
TEST(ParserStack, DeepestNestingParsesInPlaceAgainAndAgain) {
  const std::u16string Deep = u"unit U; interface implementation procedure P; begin X := " +
                              Repeat(u"(", 10000) + u"1" + Repeat(u")", 10000) + u"; end; end.";
  int Raised = 0;
  TParserStackThread([&] {
    for (int I = 0; I < 3; ++I) {
      TpqSimplePasPar Parser;
      try {
        RunWithParserStack([&] { Parser.Run(Deep); });
      } catch (const ESyntaxError& E) {
        Raised += E.Message() == u"Nesting too deep";
      }
    }
  }).join();
  EXPECT_EQ(Raised, 3);
}

TEST(ParserStack, MovedThreadIsJoinedOnce) {
  int Runs = 0;
  TParserStackThread First([&] { ++Runs; });
  TParserStackThread Second(std::move(First));
  EXPECT_FALSE(First.joinable());
  ASSERT_TRUE(Second.joinable());
  Second.join();
  EXPECT_FALSE(Second.joinable());
  EXPECT_EQ(Runs, 1);
}

} // namespace
