/*
 * Checks that values keep their meaning on two paths: in memory, where Value converts and
 * Hashtable merges, and on the wire, where a message goes through net::wire::Encode and back
 * through Decode. EveryKind supplies values at the edges of their ranges as call arguments for the
 * round trip. The last test damages a valid frame and builds two tables by hand with ByteWriter,
 * to see decoding end in net::DecodeError.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/net/ByteReader.h"
#include "platform/net/ByteWriter.h"
#include "platform/net/Protocol.h"

using net::Hashtable;
using net::Value;

namespace {

TEST(ValueTest, ReadsConvertOnlyWithoutLoss) {
    struct Case {
        Value v;
        bool asByte, asShort, asInt, asFloat, asBool, asString;
    };
    // Integer reads go by range, not by stored width: 90 reads as byte, short and int, while 300
    // is over 255 and fails as a byte but still fits a short. No row crosses kinds, so an integer
    // does not read as a float, nor the text "90" as a number. The double 2.5 reads as a float
    // because a float holds it exactly.
    const std::vector<Case> cases = {
        {Value(std::uint8_t{90}), true, true, true, false, false, false},
        {Value(90), true, true, true, false, false, false},
        {Value(300), false, true, true, false, false, false},
        {Value(-1), false, true, true, false, false, false},
        {Value(std::int64_t{1} << 40), false, false, false, false, false, false},
        {Value(std::int16_t{-5}), false, true, true, false, false, false},
        {Value(1.5f), false, false, false, true, false, false},
        {Value(2.5), false, false, false, true, false, false},
        {Value(true), false, false, false, false, true, false},
        {Value("90"), false, false, false, false, false, true},
        {Value(), false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        // The expectations below print the same expression for each row, so the trace is what
        // tells which value failed.
        SCOPED_TRACE(std::string(Value::TypeName(c.v.type())) + " " + c.v.ToString());
        std::uint8_t b;
        std::int16_t s;
        int i;
        float f;
        bool flag;
        std::string text;
        EXPECT_EQ(c.v.TryGet(b), c.asByte);
        EXPECT_EQ(c.v.TryGet(s), c.asShort);
        EXPECT_EQ(c.v.TryGet(i), c.asInt);
        EXPECT_EQ(c.v.TryGet(f), c.asFloat);
        EXPECT_EQ(c.v.TryGet(flag), c.asBool);
        EXPECT_EQ(c.v.TryGet(text), c.asString);
    }
    EXPECT_EQ(Value(300).AsByte(7), 7) << "a value that does not fit reads as the fallback";
    EXPECT_EQ(Value("x").AsInt(), 0);
    EXPECT_TRUE(Value(nullptr).IsNull());
    EXPECT_EQ(Value("text").type(), Value::Type::String) << "a literal is text, not a bool";
}

TEST(ValueTest, MergeRemovesKeysWithNullValues) {
    Hashtable room{{"St", Value(false)}, {"OT", Value(true)}, {"Progress", Value(std::uint8_t{0})}};
    Hashtable changes{{"St", Value(true)}, {"OT", Value()}, {"RN", Value("host")}};
    // Covers three outcomes of one merge: an existing key is overwritten (St), a null removes its
    // key (OT), and a new key is added (RN).
    room.Merge(changes);
    EXPECT_EQ(room.Get("St"), Value(true));
    EXPECT_FALSE(room.Contains("OT"));
    EXPECT_EQ(room.Get("RN").AsString(), "host");
    EXPECT_TRUE(room.Get("missing").IsNull());
    EXPECT_EQ(changes.WithoutNulls().size(), 2u);
}

// The string is given its length of 20 bytes (6 of UTF-8 letters, 6 of " with ", the NUL, 7 of "
// inside") because construction from the bare literal would stop at the NUL.
std::vector<Value> EveryKind() {
    return {Value(),
            Value(true),
            Value(std::uint8_t{255}),
            Value(std::int16_t{-32768}),
            Value(std::numeric_limits<std::int32_t>::min()),
            Value(std::int64_t{-1} << 50),
            Value(-0.25f),
            Value(1e300),
            Value(std::string("\xd8\xb4\xd9\x84\xd9\x85 with \0 inside", 20)),
            Value(std::vector<std::uint8_t>{0, 1, 254, 255})};
}

TEST(ProtocolTest, MessagesKeepEveryValueAndItsType) {
    net::wire::OpRpc rpc{"OnCardReceived", net::wire::Target::AllViaServer, 3, EveryKind()};
    // std::get throws when Decode yields another message type, so the kind of the message is
    // checked here as well.
    auto back = std::get<net::wire::OpRpc>(net::wire::Decode(net::wire::Encode(rpc)));
    EXPECT_EQ(back.name, rpc.name);
    EXPECT_EQ(back.target, rpc.target);
    EXPECT_EQ(back.targetActor, 3);
    ASSERT_EQ(back.args.size(), rpc.args.size());
    for (std::size_t i = 0; i < rpc.args.size(); ++i) {
        EXPECT_EQ(back.args[i], rpc.args[i]) << i;
        // The type is compared apart from the value, so a number that comes back equal but under
        // another type still fails.
        EXPECT_EQ(back.args[i].type(), rpc.args[i].type()) << i;
    }

    net::wire::EvJoinResult join;
    join.ok = join.created = true;
    join.room.name = "Shelem1234560";
    join.room.maxPlayers = 16;
    join.room.props = {{"GT", Value(std::uint8_t{1})}, {"CA", Value(true)}};
    join.room.listed = {"GT"};
    join.room.players.push_back({1, "host", "u1", false, {{"Position", Value(0)}}});
    join.room.players.push_back({2, "guest", "", true, {}});
    join.room.master = 1;
    join.room.you = 2;
    join.room.scene = "MultiPlayerShelem";
    auto j = std::get<net::wire::EvJoinResult>(net::wire::Decode(net::wire::Encode(join)));
    // create was left at its default and must stay false, which shows that the flags set next to
    // it do not spill into it.
    EXPECT_TRUE(j.ok && j.created && !j.create);
    EXPECT_EQ(j.room.props, join.room.props);
    EXPECT_EQ(j.room.listed, join.room.listed);
    ASSERT_EQ(j.room.players.size(), 2u);
    // The fallback of -1 differs from the stored 0, so a lost property cannot pass for a stored
    // zero.
    EXPECT_EQ(j.room.players[0].props.Get("Position").AsInt(-1), 0);
    EXPECT_TRUE(j.room.players[1].inactive);
    EXPECT_EQ(j.room.scene, "MultiPlayerShelem");

    net::wire::OpSetRoomOptions opts;
    opts.isVisible = false;
    auto o = std::get<net::wire::OpSetRoomOptions>(net::wire::Decode(net::wire::Encode(opts)));
    // An option left unset must come back unset, distinct from one explicitly set to false such as
    // isVisible.
    EXPECT_FALSE(o.isOpen.has_value());
    EXPECT_EQ(o.isVisible, std::optional<bool>(false));
}

TEST(ProtocolTest, MalformedFramesAreRefusedNotReadPastTheirEnd) {
    net::wire::OpCreateRoom create;
    create.name = "Hokm5550";
    create.options.CustomRoomProperties = {{"SC", Value(std::uint8_t{2})}, {"Players0", Value("")}};
    create.options.CustomRoomPropertiesForLobby = {"SC", "Players0"};
    create.playerProps = {{"PlayerID", Value("ABC")}};
    auto frame = net::wire::Encode(create);
    // Tries each proper prefix, from the empty frame up to one byte short of the whole, so a cut
    // inside any field is covered.
    for (std::size_t n = 0; n < frame.size(); ++n) {
        std::vector<std::uint8_t> cut(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(net::wire::Decode(cut), net::DecodeError) << "prefix of " << n << " bytes";
    }
    auto longer = frame;
    longer.push_back(0);
    EXPECT_THROW(net::wire::Decode(longer), net::DecodeError) << "trailing bytes";
    EXPECT_THROW(net::wire::Decode({250}), net::DecodeError) << "unknown kind";

    // A count far beyond the frame is refused before anything is allocated for it.
    net::ByteWriter w;
    w.U32(0xFFFFFFFFu);
    auto huge = w.Take();
    net::ByteReader r(huge);
    EXPECT_THROW(r.Table(), net::DecodeError);
    net::ByteWriter bad;
    // The count of one and the key are well formed, so decoding gets as far as the type byte
    // before it has a reason to refuse.
    bad.U32(1);
    bad.Str("k");
    bad.U8(99);  // no such value type
    auto badTable = bad.Take();
    net::ByteReader rt(badTable);
    EXPECT_THROW(rt.Table(), net::DecodeError);
}

}  // namespace
