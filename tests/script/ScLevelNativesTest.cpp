// A level built with the archive builder whose object's init script reaches
// the game natives of each family: it moves its object, keeps values in the
// dictionary of `this`, makes an interface from the level's entry, changes
// its text item and puts it in a channel, asks for a sound, finds itself and
// the level's world object, makes objects from a record and a built-in type,
// reads the clock and asks for the next level. Each result is read back
// from C++.
#include "ArcForms.h"
#include "AsmAssembler.h"
#include "EvEventManager.h"
#include "GrGraphicsManager.h"
#include "ObPosition.h"
#include "ResourceTestSupport.h"
#include "RsLevelForms.h"
#include "RsObjectData.h"
#include "ScHandle.h"
#include "SnSoundManager.h"
#include "SqHeapCheck.h"
#include "UiInterface.h"
#include "UiText.h"

using namespace archivetest;

namespace {

RsLevelRecord g_registry[] = {
    {1, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
    {0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
    {2, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};

constexpr uint32_t BUILT_IN_POSITION = 0x40000001;

// One native call: the arguments pushed last first ("@label" the cell at a
// data label), the result left in pri.
std::string Call(const std::string& native, std::vector<std::string> args) {
  std::string code;
  for (auto a = args.rbegin(); a != args.rend(); ++a)
    code += (*a)[0] == '@' ? "load.pri " + a->substr(1) + "\npush.pri\n" : "push.c " + *a + "\n";
  return code + "push.c " + std::to_string(args.size() * 4) + "\nsysreq.c " + native + "\nstack " +
         std::to_string(args.size() * 4 + 4) + "\n";
}

// The init script of the level's object: each result goes into the
// object's own dictionary under its key.
std::string InitScript() {
  const char* natives[] = {"this", "ObObjectMove", "ObObjectGetID", "UtDictSetS32", "UtDictSetVector",
                           "UiInterfaceCreate", "UiInterfaceGetItem", "UiItemSetText", "GrGraphicsManagerAddIntr",
                           "SnSoundManagerPlaySound", "ObGetObject", "ObObjectCreate",
                           "RsResourceManagerGetWorldObject", "RsResourceManagerCreateObject",
                           "RsResourceManagerCreateTexture", "RsResourceManagerLoadLevel",
                           "EvEventManagerGetMilliseconds"};
  std::string s = ".public init\n";
  for (const char* n : natives)
    s += std::string(".native ") + n + "\n";
  s += ".data\nme: .cell 0\nui: .cell 0\nitem: .cell 0\nr: .cell 0\nmade: .cell 0\nchannel: .cell -1\n"
       "step: .cell 0x41200000\n.cell 0\n.cell 0\n"  // (10, 0, 0)
       "goal: .string \"Goal\"\n.code\ninit: proc\n";
  s += Call("this", {}) + "stor.pri me\n";
  auto keep = [](int key) { return "stor.pri r\n" + Call("UtDictSetS32", {"@me", std::to_string(key), "@r"}); };
  s += Call("ObObjectMove", {"@me", "step", "2"}) + keep(1);
  s += Call("ObObjectGetID", {"@me"}) + keep(2);
  s += Call("UtDictSetVector", {"@me", "3", "step"});
  s += Call("UiInterfaceCreate", {"0", "2"}) + "stor.pri ui\n";
  s += Call("UtDictSetS32", {"@me", "4", "@ui"});
  s += Call("UiInterfaceGetItem", {"@ui", "0x7001"}) + "stor.pri item\n";
  s += Call("UiItemSetText", {"@item", "goal"}) + keep(5);
  s += Call("GrGraphicsManagerAddIntr", {"0", "@ui"}) + keep(6);
  s += Call("SnSoundManagerPlaySound", {"77", "channel", "0", "1", "1", "@me"}) + keep(7);
  // Finding and making objects, a texture the level lacks, the clock and
  // the next level: keys 8 to 18.
  s += Call("ObGetObject", {"300"}) + keep(8);
  s += Call("UtDictSetS32", {"@me", "9", "@me"});
  s += Call("ObGetObject", {"301"}) + keep(10);
  s += Call("RsResourceManagerGetWorldObject", {}) + keep(11);
  s += Call("RsResourceManagerCreateObject", {"1"}) + keep(12);
  s += Call("ObObjectCreate", {"0x40000001"}) + "stor.pri made\n" + keep(13);
  s += Call("ObObjectCreate", {"0x40000007"}) + keep(14);
  s += Call("ObObjectGetID", {"@made"}) + "stor.pri r\n" + Call("ObGetObject", {"@r"}) + keep(15);
  s += Call("RsResourceManagerCreateTexture", {"0x12345"}) + keep(16);
  s += Call("EvEventManagerGetMilliseconds", {}) + keep(17);
  s += Call("RsResourceManagerLoadLevel", {"2"}) + keep(18);
  return s + "retn\n";
}

ArcBytes Assemble(const std::string& source) {
  ArcBytes image;
  std::string error;
  EXPECT_TRUE(AsmAssemble(source, AsmOptions{}, &image, &error)) << error;
  return image;
}

class LevelNatives : public ResourceTest {
protected:
  void SetUp() override {
    ResourceTest::SetUp();
    EvEventManager::ShutDown();
    ASSERT_EQ(RsResourceManager::Init(g_registry, 3, 0), 0);
    Write("BFResource.bfr", Build(ArcMakeCat({ArcLevelTable({ArcLevelEntry(RS_LEVEL_GLOBAL),
                                                             ArcLevelEntry(RS_LEVEL_START, {"L1.bfr"}),
                                                             ArcLevelEntry(0, {"L2.bfr"})})})));
    ArcInstance scripted{BUILT_IN_POSITION, 300, RS_INSTANCE_HAS_DATA, 0, 0, OB_POSITION, 4, {1, 2, 3}};
    scripted.scripts = {0, -1, -1};
    Write("L1.bfr", Build(ArcMakeCat({
                        SingleBlock("ScFm", true, RS_POOL_LEVEL, ArcData().Raw(Assemble(InitScript()))),
                        Table("IfFm", true, RS_POOL_LEVEL, 0, {ArcInterfaceEntry()}),
                        Table("ObFm", true, RS_POOL_LEVEL, 0,
                              {ArcObjectRecord(OB_WORLD, 0x60), ArcObjectRecord(OB_POSITION, 0x61)}),
                        SingleBlock("InFm", true, RS_POOL_LEVEL, ArcInstanceBlock({scripted, {0x00000000, 10}})),
                    })));
    Write("L2.bfr", Build(ArcMakeCat({SingleBlock("InFm", true, RS_POOL_LEVEL,
                                                  ArcInstanceBlock({{BUILT_IN_POSITION, 400}}))})));
    StartLevel1();
  }
  void TearDown() override {
    EvEventManager::ShutDown();
    ResourceTest::TearDown();
  }
};

TEST_F(LevelNatives, AnObjectsScriptMovesItKeepsValuesAndChangesAnInterface) {
  SqScopedHeapId level(RsLevelGetActiveHeap());
  auto* object = dynamic_cast<ObPosition*>(RsResourceManager::GetObject(300));
  ASSERT_NE(object, nullptr);
  EvEventManager::UpdateClock(0);
  EvEventManager::UpdateQueue(EvEventManager::GetActiveQueue(), 0);  // the first update runs the init script

  MpVector3D position = {};
  object->GetPosition(&position, OB_SPACE_WORLD);
  EXPECT_EQ(position.x, 11);
  EXPECT_EQ(position.y, 2);
  EXPECT_EQ((*object)[1].GetS32(), 0);    // the move's result
  EXPECT_EQ((*object)[2].GetS32(), 300);  // its id
  EXPECT_EQ((*object)[3].GetMpVector3D().x, 10);

  auto* ui = (UiInterface*)ScHandleGet((*object)[4].GetS32(), SC_HANDLE_INTERFACE);
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->GetType(), 0x5100);
  auto* text = dynamic_cast<UiText*>(ui->GetItem(0x7001));
  ASSERT_NE(text, nullptr);
  UtString shown;
  text->GetText(&shown);
  EXPECT_STREQ(shown.GetCString(), "Goal");
  EXPECT_EQ((*object)[5].GetS32(), 0);
  EXPECT_EQ((*object)[6].GetS32(), 0);
  EXPECT_EQ(GrGraphicsManagerGetFrontInterface(0), ui);
  EXPECT_EQ(ui->GetChannelID(), 0);

  // The sound call reached the sound manager with the object: its answer
  // is the manager's own for a sound the level does not have.
  SnChannelID channel = SN_CHANNEL_ANY;
  EXPECT_EQ((*object)[7].GetS32(), SnSoundManager::PlaySound(77, &channel, 0, 1, true, object));
  EXPECT_NE((*object)[7].GetS32(), -3);

  // `this` and the object found by its id are one handle; a missing id is 0.
  cell me = ScHandleOf(object);
  EXPECT_EQ((*object)[9].GetS32(), me);
  EXPECT_EQ((*object)[8].GetS32(), me);
  EXPECT_EQ((*object)[10].GetS32(), 0);
  ObBase* world = RsResourceManager::GetWorldObject();
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->GetClass(), OB_WORLD);
  EXPECT_EQ(ScHandleObject((*object)[11].GetS32()), world);
  // Objects made by the two natives live in the level, found by their ids;
  // the one found again by its id has the handle it was made with.
  ObBase* fromRecord = ScHandleObject((*object)[12].GetS32());
  ObBase* builtIn = ScHandleObject((*object)[13].GetS32());
  ASSERT_NE(fromRecord, nullptr);
  ASSERT_NE(builtIn, nullptr);
  EXPECT_EQ(fromRecord->GetClass(), OB_POSITION);
  EXPECT_EQ(fromRecord->GetTypeKey(), 0x61u);
  EXPECT_EQ(builtIn->GetClass(), OB_POSITION);
  EXPECT_EQ(RsResourceManager::GetObject(uint32_t(fromRecord->GetID())), fromRecord);
  EXPECT_EQ(RsResourceManager::GetObject(uint32_t(builtIn->GetID())), builtIn);
  EXPECT_NE(fromRecord, builtIn);
  EXPECT_EQ((*object)[14].GetS32(), 0);  // no such record
  EXPECT_EQ((*object)[15].GetS32(), (*object)[13].GetS32());
  EXPECT_EQ((*object)[16].GetS32(), 0);  // no such texture
  EXPECT_EQ(uint32_t((*object)[17].GetS32()), EvEventManager::GetMilliseconds());
  // The level asked for is loaded now, into the other slot, to start at
  // the end of the frame.
  EXPECT_EQ((*object)[18].GetS32(), 0);
  EXPECT_EQ(RsLevelGetLoadingSlot()->levelId, 2);
  delete ui;
}

}  // namespace
