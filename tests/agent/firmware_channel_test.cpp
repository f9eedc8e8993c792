// Request and reply layouts of the firmware channel. The device itself is
// exercised against the virtual notebook's driver elsewhere.
#include "firmware_channel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

uint32_t Get32(const agent::FirmwareRequest& r, size_t offset) {
  uint32_t v;
  std::memcpy(&v, &r[offset], 4);
  return v;
}
uint16_t Get16(const agent::FirmwareRequest& r, size_t offset) {
  uint16_t v;
  std::memcpy(&v, &r[offset], 2);
  return v;
}

TEST(FirmwareRequest, MethodNamesAreInMemoryOrder) {
  agent::FirmwareRequest r = agent::BuildRequest(agent::kMethodSetMode, nullptr);
  EXPECT_EQ(std::memcmp(&r[4], "SPGS", 4), 0);
  EXPECT_EQ(agent::kMethodProcessorLimit, 0x43545350u);  // 'P' lowest
}

TEST(FirmwareRequest, WithOneIntegerArgument) {
  const int argument = 0x10000;
  agent::FirmwareRequest r = agent::BuildRequest(agent::kMethodFan, &argument);
  EXPECT_EQ(Get32(r, 0), 2u);
  EXPECT_EQ(std::memcmp(&r[4], "FANC", 4), 0);
  EXPECT_EQ(Get32(r, 8), 1u);
  EXPECT_EQ(Get32(r, 12), 8u);
  EXPECT_EQ(Get16(r, 16), 0u);
  EXPECT_EQ(Get16(r, 18), 4u);
  EXPECT_EQ(Get32(r, 20), 0x10000u);
}

TEST(FirmwareRequest, WithoutArgumentTheBlockIsEmpty) {
  agent::FirmwareRequest r = agent::BuildRequest(agent::kMethodBatteryState, nullptr);
  EXPECT_EQ(Get32(r, 0), 1u);
  EXPECT_EQ(std::memcmp(&r[4], "ASOB", 4), 0);
  for (size_t offset : {8, 12, 20}) EXPECT_EQ(Get32(r, offset), 0u) << offset;
  EXPECT_EQ(Get16(r, 16), 0u);
  EXPECT_EQ(Get16(r, 18), 0u);
}

TEST(FirmwareReply, IntegerIsTakenOnlyUpToNinetySixBytesOfData) {
  struct Case {
    uint16_t length;
    int expected;
  };
  const Case cases[] = {{0, 0x0203}, {4, 0x0203}, {5, 0x0203}, {96, 0x0203}, {97, 0}, {0xFFFF, 0}};
  for (const Case& c : cases) {
    agent::FirmwareReply reply{};
    reply.fill(0xEE);  // header bytes the agent never looks at
    std::memcpy(&reply[12], "\0\0", 2);
    std::memcpy(&reply[14], &c.length, 2);
    const int value = 0x0203;
    std::memcpy(&reply[16], &value, 4);
    EXPECT_EQ(agent::ParseReply(reply), c.expected) << c.length;
  }
}

TEST(FirmwareChannel, UnopenedChannelFailsEveryCall) {
  agent::FirmwareChannel channel;
  int result = 7;
  EXPECT_FALSE(channel.IsOpen());
  EXPECT_FALSE(channel.Call(agent::kMethodSetMode, 3, &result));
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(channel.Call(agent::kMethodBatteryState, &result));
}

}  // namespace
