// The learning library's key atoms: the key id of every key text that its
// records, messages and stored fields use, fixed at compile time so that
// every atom exists before the program's entry runs. A key id is the CRC-32
// of the text's bytes (R0HashString); code compares and looks up by atom and
// hashes a text only where a caller hands one in.
#pragma once
#include <cstdint>

// CRC-32 (the zlib polynomial) of a text up to its terminator, as
// R0HashString computes it at run time.
constexpr uint32_t TallyAtom(const char* text) {
  // The register starts as all ones and is inverted at the end, as in zlib's CRC-32. Both steps
  // must stay, or the atoms would no longer equal the ids that are hashed at run time.
  uint32_t crc = 0xFFFFFFFFu;
  for (; *text; ++text) {
    // The cast keeps a byte above 0x7F from being sign-extended where char is signed, which would
    // flip the upper 24 bits of the register. For the text "A" the register becomes 0xFFFFFFBE
    // here.
    crc ^= uint8_t(*text);
    // Bits are taken lowest first. 0u - (crc & 1u) is 0xFFFFFFFF when the lowest bit is set and 0
    // when it is not, so the polynomial is mixed in without a branch. After eight turns the
    // register for "A" is 0x2C266174.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  // For "A", inverting 0x2C266174 gives the id 0xD3D99E8B.
  return ~crc;
}

// Facade configuration
inline constexpr uint32_t ATOM_CompanyName = TallyAtom("CompanyName");
// The id depends on the quoted text alone. The C++ name may be changed freely, but a changed text
// gives another id, and values stored under the old one are no longer found.
inline constexpr uint32_t ATOM_DatabaseName = TallyAtom("DatabaseName");
inline constexpr uint32_t ATOM_ContentName = TallyAtom("ContentName");
inline constexpr uint32_t ATOM_LessonsName = TallyAtom("LessonsName");
inline constexpr uint32_t ATOM_AppName = TallyAtom("AppName");
// Being inline, an atom is one object across the sources that include this header; being
// constexpr, it can serve as a case label or template argument.
inline constexpr uint32_t ATOM_CurriculumName = TallyAtom("CurriculumName");
inline constexpr uint32_t ATOM_UserRecordsLoc = TallyAtom("UserRecordsLoc");
inline constexpr uint32_t ATOM_ContentLoc = TallyAtom("ContentLoc");
inline constexpr uint32_t ATOM_ContentSubPath = TallyAtom("ContentSubPath");

// Request message names
inline constexpr uint32_t ATOM_GetPlayerName = TallyAtom("GetPlayerName");
// Message names and field keys share one 32-bit id space, and nothing in an id tells which kind it
// is; the place where it is used has to decide that.
inline constexpr uint32_t ATOM_GetContent = TallyAtom("GetContent");
inline constexpr uint32_t ATOM_GetEquation = TallyAtom("GetEquation");
inline constexpr uint32_t ATOM_GetProductValue = TallyAtom("GetProductValue");
// Two different texts could in principle hash to the same id, and nothing here checks for it. When
// adding an atom, compare its id with the others; as two case labels of one switch, equal ids
// would not compile.
inline constexpr uint32_t ATOM_SetProductValue = TallyAtom("SetProductValue");
inline constexpr uint32_t ATOM_SetResultSuccess = TallyAtom("SetResultSuccess");
inline constexpr uint32_t ATOM_SetResultFailure = TallyAtom("SetResultFailure");
inline constexpr uint32_t ATOM_SetResultExposed = TallyAtom("SetResultExposed");
inline constexpr uint32_t ATOM_BeginRound = TallyAtom("BeginRound");
inline constexpr uint32_t ATOM_EndRound = TallyAtom("EndRound");
inline constexpr uint32_t ATOM_GetLesson = TallyAtom("GetLesson");
inline constexpr uint32_t ATOM_GetLessonCompleted = TallyAtom("GetLessonCompleted");
inline constexpr uint32_t ATOM_GetActivityParams = TallyAtom("GetActivityParams");
inline constexpr uint32_t ATOM_GetMinQuestionsPerRound = TallyAtom("GetMinQuestionsPerRound");
inline constexpr uint32_t ATOM_CurrRoundAchievedMasteryPct = TallyAtom("CurrRoundAchievedMasteryPct");

// Request message keys
inline constexpr uint32_t ATOM_msg = TallyAtom("msg");
// Case counts in the hash: "msg" above is lower case, and "Msg" would give a different id.
inline constexpr uint32_t ATOM_NumberOfItems = TallyAtom("NumberOfItems");
inline constexpr uint32_t ATOM_Unique = TallyAtom("Unique");
inline constexpr uint32_t ATOM_ProductSubPath = TallyAtom("ProductSubPath");
inline constexpr uint32_t ATOM_KeyName = TallyAtom("KeyName");
// Also the beginning of the texts ValueType, ValueString and others below. Ids have no prefix
// relation, so such a family can't be found by comparing ids.
inline constexpr uint32_t ATOM_Value = TallyAtom("Value");
inline constexpr uint32_t ATOM_RecordIdx = TallyAtom("RecordIdx");
inline constexpr uint32_t ATOM_SkillID = TallyAtom("SkillID");
inline constexpr uint32_t ATOM_SkillAddress = TallyAtom("SkillAddress");
inline constexpr uint32_t ATOM_Level = TallyAtom("Level");
// Not just a message key: RKSkillLevel reads an array under this key in the level's row, in step
// with the SubLevel array, to turn ids into sublevel numbers and back.
inline constexpr uint32_t ATOM_SubLevelID = TallyAtom("SubLevelID");
inline constexpr uint32_t ATOM_LessonNumber = TallyAtom("LessonNumber");
inline constexpr uint32_t ATOM_WasEverCompleted = TallyAtom("WasEverCompleted");
inline constexpr uint32_t ATOM_RoundCompleted = TallyAtom("RoundCompleted");
inline constexpr uint32_t ATOM_OperatorType = TallyAtom("OperatorType");
// AMin to CMax are separate keys from ARangeBegin to CRangeEnd in the generator parameters below;
// a value stored under one set is not found under the other.
inline constexpr uint32_t ATOM_AMin = TallyAtom("AMin");
inline constexpr uint32_t ATOM_AMax = TallyAtom("AMax");
inline constexpr uint32_t ATOM_BMin = TallyAtom("BMin");
inline constexpr uint32_t ATOM_BMax = TallyAtom("BMax");
inline constexpr uint32_t ATOM_CMin = TallyAtom("CMin");
inline constexpr uint32_t ATOM_CMax = TallyAtom("CMax");
inline constexpr uint32_t ATOM_AStep = TallyAtom("AStep");
inline constexpr uint32_t ATOM_BStep = TallyAtom("BStep");
// Three similar texts are kept apart: AllowRegrouping here, and Regrouping and RegroupAllow
// further down. Each has its own id, so check which one a record uses.
inline constexpr uint32_t ATOM_AllowRegrouping = TallyAtom("AllowRegrouping");

// Prompts
inline constexpr uint32_t ATOM_HasCustomPrompts = TallyAtom("HasCustomPrompts");
inline constexpr uint32_t ATOM_PromptTypeK = TallyAtom("PromptTypeK");
inline constexpr uint32_t ATOM_PromptID = TallyAtom("PromptID");
inline constexpr uint32_t ATOM_tsPromptItem = TallyAtom("tsPromptItem");
// The text of the atom above plus "Part"; the id is computed over the whole text, so it can't be
// had by adding something to the shorter one's id.
inline constexpr uint32_t ATOM_tsPromptItemPart = TallyAtom("tsPromptItemPart");
inline constexpr uint32_t ATOM_PartTypeK = TallyAtom("PartTypeK");
inline constexpr uint32_t ATOM_Seq = TallyAtom("Seq");
inline constexpr uint32_t ATOM_PromptItemTypeK = TallyAtom("PromptItemTypeK");
inline constexpr uint32_t ATOM_PromptPart = TallyAtom("PromptPart");
inline constexpr uint32_t ATOM_BaseCI = TallyAtom("BaseCI");
inline constexpr uint32_t ATOM_BaseAttrHelp = TallyAtom("BaseAttrHelp");
// The shortened spelling is what gets hashed. CorrectAnswer further down is another key, and
// correcting the spelling here would change the id.
inline constexpr uint32_t ATOM_CrctAnsr = TallyAtom("CrctAnsr");
inline constexpr uint32_t ATOM_Default = TallyAtom("Default");
// The text has a space where the C++ name has an underscore. Hashing the name's spelling instead
// would give an id that matches no record keyed by "Leading Vowel".
inline constexpr uint32_t ATOM_Leading_Vowel = TallyAtom("Leading Vowel");
inline constexpr uint32_t ATOM_Visual = TallyAtom("Visual");
inline constexpr uint32_t ATOM_Audio = TallyAtom("Audio");
inline constexpr uint32_t ATOM_Positive_Feedback = TallyAtom("Positive Feedback");
inline constexpr uint32_t ATOM_Negative_Feedback = TallyAtom("Negative Feedback");
// Differs from BaseAttrHelp above by its prefix, so the two can stand side by side in one record.
inline constexpr uint32_t ATOM_UsesBaseAttrHelp = TallyAtom("UsesBaseAttrHelp");
inline constexpr uint32_t ATOM_tsContentPrompts = TallyAtom("tsContentPrompts");
inline constexpr uint32_t ATOM_tsVisualPrompt = TallyAtom("tsVisualPrompt");
inline constexpr uint32_t ATOM_tsAudioPrompt = TallyAtom("tsAudioPrompt");
inline constexpr uint32_t ATOM_tsPositiveFeedback = TallyAtom("tsPositiveFeedback");
// The text here is one word, while the atom for "Negative Feedback" above is hashed with a space;
// neither can stand in for the other.
inline constexpr uint32_t ATOM_tsNegativeFeedback = TallyAtom("tsNegativeFeedback");

// Content items and lists
inline constexpr uint32_t ATOM_ContentItemID = TallyAtom("ContentItemID");
inline constexpr uint32_t ATOM_Text = TallyAtom("Text");
inline constexpr uint32_t ATOM_tsCIAttribute = TallyAtom("tsCIAttribute");
inline constexpr uint32_t ATOM_AttributeID = TallyAtom("AttributeID");
inline constexpr uint32_t ATOM_Attribute = TallyAtom("Attribute");
// CI inside a text is hashed as it stands, in capitals, as in LinkedCIID here and CIListID below.
inline constexpr uint32_t ATOM_LinkedCIID = TallyAtom("LinkedCIID");
inline constexpr uint32_t ATOM_Help = TallyAtom("Help");
inline constexpr uint32_t ATOM_tsVO = TallyAtom("tsVO");
inline constexpr uint32_t ATOM_ActorName = TallyAtom("ActorName");
inline constexpr uint32_t ATOM_VOFilename = TallyAtom("VOFilename");
inline constexpr uint32_t ATOM_tsImage = TallyAtom("tsImage");
inline constexpr uint32_t ATOM_ImageAttributeName = TallyAtom("ImageAttributeName");
inline constexpr uint32_t ATOM_ImageFilename = TallyAtom("ImageFilename");
inline constexpr uint32_t ATOM_tsList = TallyAtom("tsList");
inline constexpr uint32_t ATOM_tsListItems = TallyAtom("tsListItems");
// Not the same key as tsListID, TargetListID or tsCIList further down, though the texts look
// alike.
inline constexpr uint32_t ATOM_CIListID = TallyAtom("CIListID");
inline constexpr uint32_t ATOM_ListName = TallyAtom("ListName");

// Activity information
inline constexpr uint32_t ATOM_ActivityName = TallyAtom("ActivityName");
inline constexpr uint32_t ATOM_TwoPlayer = TallyAtom("TwoPlayer");
inline constexpr uint32_t ATOM_LaunchData = TallyAtom("LaunchData");
inline constexpr uint32_t ATOM_Platform = TallyAtom("Platform");
inline constexpr uint32_t ATOM_Director = TallyAtom("Director");
inline constexpr uint32_t ATOM_Vellicar = TallyAtom("Vellicar");
inline constexpr uint32_t ATOM_Any = TallyAtom("Any");
inline constexpr uint32_t ATOM_GameType = TallyAtom("GameType");
inline constexpr uint32_t ATOM_ContentFormat = TallyAtom("ContentFormat");
inline constexpr uint32_t ATOM_PromptType = TallyAtom("PromptType");
inline constexpr uint32_t ATOM_tsActivityInfo = TallyAtom("tsActivityInfo");
inline constexpr uint32_t ATOM_tsActivityName = TallyAtom("tsActivityName");
// One trailing letter sets this apart from GameType above, yet the ids are unrelated; leaving out
// the K gives a failed lookup and no compile error.
inline constexpr uint32_t ATOM_GameTypeK = TallyAtom("GameTypeK");

// Activity parameters
inline constexpr uint32_t ATOM_Parameter = TallyAtom("Parameter");
inline constexpr uint32_t ATOM_ValueType = TallyAtom("ValueType");
inline constexpr uint32_t ATOM_String = TallyAtom("String");
inline constexpr uint32_t ATOM_Number = TallyAtom("Number");
inline constexpr uint32_t ATOM_Decimal = TallyAtom("Decimal");
inline constexpr uint32_t ATOM_CI = TallyAtom("CI");
// The five type texts String, Number, Decimal, CI and CI List have counterparts that begin with
// Value. This one has a space, while its counterpart ValueCIList has none.
inline constexpr uint32_t ATOM_CI_List = TallyAtom("CI List");
inline constexpr uint32_t ATOM_ValueString = TallyAtom("ValueString");
inline constexpr uint32_t ATOM_ValueNumber = TallyAtom("ValueNumber");
inline constexpr uint32_t ATOM_ValueDecimal = TallyAtom("ValueDecimal");
inline constexpr uint32_t ATOM_ValueCI = TallyAtom("ValueCI");
inline constexpr uint32_t ATOM_ValueCIList = TallyAtom("ValueCIList");

// Multiple-choice answer counts
inline constexpr uint32_t ATOM_MinCorrectAns = TallyAtom("MinCorrectAns");
// Spelled with "or" here, but tsDistracterAttrID below is spelled with "er". Both spellings are
// part of the hashed text, so making them agree would change an id.
inline constexpr uint32_t ATOM_MinDistractors = TallyAtom("MinDistractors");
inline constexpr uint32_t ATOM_PreferredCorrectAns = TallyAtom("PreferredCorrectAns");
inline constexpr uint32_t ATOM_MinTotalAns = TallyAtom("MinTotalAns");
inline constexpr uint32_t ATOM_PreferredTotalAns = TallyAtom("PreferredTotalAns");

// Content formats and content records
inline constexpr uint32_t ATOM_MCContent = TallyAtom("MCContent");
inline constexpr uint32_t ATOM_MOpContent = TallyAtom("MOpContent");
inline constexpr uint32_t ATOM_SeqContent = TallyAtom("SeqContent");
// The names of the content formats are also found within longer texts such as "MCContent From
// List" below; those are hashed as a whole and have ids of their own.
inline constexpr uint32_t ATOM_BasicContent = TallyAtom("BasicContent");
inline constexpr uint32_t ATOM_SecondarySubLevelID = TallyAtom("SecondarySubLevelID");
inline constexpr uint32_t ATOM_tsBase = TallyAtom("tsBase");
inline constexpr uint32_t ATOM_tsAnswers = TallyAtom("tsAnswers");
inline constexpr uint32_t ATOM_AnswerSequence = TallyAtom("AnswerSequence");
inline constexpr uint32_t ATOM_CorrectAnswer = TallyAtom("CorrectAnswer");
inline constexpr uint32_t ATOM_tsContentParams = TallyAtom("tsContentParams");
inline constexpr uint32_t ATOM_tsBasicParams = TallyAtom("tsBasicParams");
inline constexpr uint32_t ATOM_tsSeqItems = TallyAtom("tsSeqItems");
inline constexpr uint32_t ATOM_Repeating = TallyAtom("Repeating");
inline constexpr uint32_t ATOM_NumExamples = TallyAtom("NumExamples");
inline constexpr uint32_t ATOM_GhostBlanks = TallyAtom("GhostBlanks");
// SequenceNum, Seq and AnswerSequence are three separate keys.
inline constexpr uint32_t ATOM_SequenceNum = TallyAtom("SequenceNum");
inline constexpr uint32_t ATOM_tsSeqBlankPos = TallyAtom("tsSeqBlankPos");
inline constexpr uint32_t ATOM_Begin = TallyAtom("Begin");
inline constexpr uint32_t ATOM_Middle = TallyAtom("Middle");
inline constexpr uint32_t ATOM_End = TallyAtom("End");
// Used for the generator words too: one text has one id, and a second constant of the same name
// would not compile, so the later group just points back here.
inline constexpr uint32_t ATOM_Random = TallyAtom("Random");
inline constexpr uint32_t ATOM_Disjoint = TallyAtom("Disjoint");

// Content groups
inline constexpr uint32_t ATOM_tsGroup = TallyAtom("tsGroup");
inline constexpr uint32_t ATOM_tsGeneratedGroup = TallyAtom("tsGeneratedGroup");
inline constexpr uint32_t ATOM_tsGroupAttributes = TallyAtom("tsGroupAttributes");
inline constexpr uint32_t ATOM_GroupID = TallyAtom("GroupID");
inline constexpr uint32_t ATOM_GeneratedContentTypeK = TallyAtom("GeneratedContentTypeK");
inline constexpr uint32_t ATOM_ContentFormatNameK = TallyAtom("ContentFormatNameK");
inline constexpr uint32_t ATOM_ContentPlatform = TallyAtom("ContentPlatform");
inline constexpr uint32_t ATOM_tsSubLevel = TallyAtom("tsSubLevel");
inline constexpr uint32_t ATOM_BasicContentTypeName = TallyAtom("BasicContentTypeName");
// RKSkillLevel keeps an array of these, one element per sublevel. RecordAttempt raises the element
// by one, and GetStats takes it as the attempts when there is no look-back date.
inline constexpr uint32_t ATOM_ItemCount = TallyAtom("ItemCount");
// Read by GetStats as the least number of attempts for mastery: with 10 stored here, 9 attempts
// are not enough even at 100 percent.
inline constexpr uint32_t ATOM_MinSubLevelQuestions = TallyAtom("MinSubLevelQuestions");
// The key by which RKSkillLevel finds a level's row. Level and LevelID are other keys, and a row
// that carries only those would not be found.
inline constexpr uint32_t ATOM_LevelNumber = TallyAtom("LevelNumber");

// Generated content types
inline constexpr uint32_t ATOM_Whole_Number_Equation = TallyAtom("Whole Number Equation");
inline constexpr uint32_t ATOM_Equivalents = TallyAtom("Equivalents");
inline constexpr uint32_t ATOM_Number_Sequencing = TallyAtom("Number Sequencing");
inline constexpr uint32_t ATOM_Letter_Sequencing = TallyAtom("Letter Sequencing");
inline constexpr uint32_t ATOM_MCContent_From_List = TallyAtom("MCContent From List");
inline constexpr uint32_t ATOM_SeqContent_From_List = TallyAtom("SeqContent From List");
inline constexpr uint32_t ATOM_Math_Fact_Families = TallyAtom("Math Fact Families");
inline constexpr uint32_t ATOM_PlaceValue = TallyAtom("PlaceValue");
// Three near twins: "ExpandedForm" without a space here, "Expanded Form" with one among the
// generator words, and "Expanded" after them. A lookup must use the spelling that the data has.
inline constexpr uint32_t ATOM_ExpandedForm = TallyAtom("ExpandedForm");
inline constexpr uint32_t ATOM_Rounding = TallyAtom("Rounding");
inline constexpr uint32_t ATOM_Odd_and_Even = TallyAtom("Odd and Even");

// Generator words and symbols
inline constexpr uint32_t ATOM_Add = TallyAtom("Add");
inline constexpr uint32_t ATOM_Subtract = TallyAtom("Subtract");
inline constexpr uint32_t ATOM_Multiply = TallyAtom("Multiply");
inline constexpr uint32_t ATOM_Divide = TallyAtom("Divide");
inline constexpr uint32_t ATOM_Equation = TallyAtom("Equation");
// "Number": above
// "Random": above
inline constexpr uint32_t ATOM_Mixture = TallyAtom("Mixture");
inline constexpr uint32_t ATOM_Expanded_Form = TallyAtom("Expanded Form");
inline constexpr uint32_t ATOM_Number_or_Exp_Form = TallyAtom("Number or Exp Form");
inline constexpr uint32_t ATOM_Equation_or_Exp_Form = TallyAtom("Equation or Exp Form");
// The longest of the combined texts. It is a single id and not a set of flags, so testing it for
// "Equation" takes a comparison with each combined atom that includes it.
inline constexpr uint32_t ATOM_Number_or_Equation_or_Exp_Form = TallyAtom("Number or Equation or Exp Form");
inline constexpr uint32_t ATOM_A = TallyAtom("A");
inline constexpr uint32_t ATOM_B = TallyAtom("B");
// A plain text hash again, not the bitwise or of the ids of A and B.
inline constexpr uint32_t ATOM_AorB = TallyAtom("AorB");
inline constexpr uint32_t ATOM_C = TallyAtom("C");
// Hashes the sign itself, not the word: the single byte 0x3D gives 0x8A6AA39C. The signs for less
// and greater below work the same way.
inline constexpr uint32_t ATOM_Equals = TallyAtom("=");
inline constexpr uint32_t ATOM_LessThan = TallyAtom("<");
inline constexpr uint32_t ATOM_GreaterThan = TallyAtom(">");
// Unlike the single signs above, this is hashed as a word, so the text "<=" would not match it.
inline constexpr uint32_t ATOM_LessThanOrEqual = TallyAtom("LessThanOrEqual");
inline constexpr uint32_t ATOM_GreaterThanOrEqual = TallyAtom("GreaterThanOrEqual");
// The word "Space" is hashed, not a space character.
inline constexpr uint32_t ATOM_Space = TallyAtom("Space");
inline constexpr uint32_t ATOM_Blank = TallyAtom("Blank");
inline constexpr uint32_t ATOM_RegroupNo = TallyAtom("RegroupNo");
inline constexpr uint32_t ATOM_RegroupAllow = TallyAtom("RegroupAllow");
inline constexpr uint32_t ATOM_RegroupOnly = TallyAtom("RegroupOnly");
inline constexpr uint32_t ATOM_Odd = TallyAtom("Odd");
inline constexpr uint32_t ATOM_Even = TallyAtom("Even");
// Separate from Mixture above; the two ids don't match each other.
inline constexpr uint32_t ATOM_Mixed = TallyAtom("Mixed");
inline constexpr uint32_t ATOM_Expanded = TallyAtom("Expanded");
inline constexpr uint32_t ATOM_Numeric = TallyAtom("Numeric");

// Generator parameters
inline constexpr uint32_t ATOM_tsGenParams = TallyAtom("tsGenParams");
// NumRangeBegin, NumberRangeBegin and RangeBegin are three keys in this one group, so a shortened
// or lengthened spelling picks another parameter instead of failing to compile.
inline constexpr uint32_t ATOM_NumRangeBegin = TallyAtom("NumRangeBegin");
inline constexpr uint32_t ATOM_NumRangeEnd = TallyAtom("NumRangeEnd");
inline constexpr uint32_t ATOM_Place = TallyAtom("Place");
inline constexpr uint32_t ATOM_Base = TallyAtom("Base");
inline constexpr uint32_t ATOM_RoundTo = TallyAtom("RoundTo");
inline constexpr uint32_t ATOM_Operator = TallyAtom("Operator");
inline constexpr uint32_t ATOM_ARangeBegin = TallyAtom("ARangeBegin");
inline constexpr uint32_t ATOM_ARangeEnd = TallyAtom("ARangeEnd");
inline constexpr uint32_t ATOM_BRangeBegin = TallyAtom("BRangeBegin");
inline constexpr uint32_t ATOM_BRangeEnd = TallyAtom("BRangeEnd");
inline constexpr uint32_t ATOM_CRangeBegin = TallyAtom("CRangeBegin");
inline constexpr uint32_t ATOM_CRangeEnd = TallyAtom("CRangeEnd");
inline constexpr uint32_t ATOM_TargetType = TallyAtom("TargetType");
inline constexpr uint32_t ATOM_AnswerType = TallyAtom("AnswerType");
inline constexpr uint32_t ATOM_UseSecondaryOperator = TallyAtom("UseSecondaryOperator");
// Singular here, while BlanksAt below is plural. The one letter makes them separate parameters.
inline constexpr uint32_t ATOM_BlankAt = TallyAtom("BlankAt");
inline constexpr uint32_t ATOM_Comparison = TallyAtom("Comparison");
inline constexpr uint32_t ATOM_DisplayCompSymbol = TallyAtom("DisplayCompSymbol");
inline constexpr uint32_t ATOM_CompareRangeBegin = TallyAtom("CompareRangeBegin");
inline constexpr uint32_t ATOM_CompareRangeEnd = TallyAtom("CompareRangeEnd");
inline constexpr uint32_t ATOM_Regrouping = TallyAtom("Regrouping");
inline constexpr uint32_t ATOM_RangeBegin = TallyAtom("RangeBegin");
inline constexpr uint32_t ATOM_RangeEnd = TallyAtom("RangeEnd");
inline constexpr uint32_t ATOM_TargetNumber = TallyAtom("TargetNumber");
inline constexpr uint32_t ATOM_SeqLengthRangeBegin = TallyAtom("SeqLengthRangeBegin");
inline constexpr uint32_t ATOM_SeqLengthRangeEnd = TallyAtom("SeqLengthRangeEnd");
inline constexpr uint32_t ATOM_NumBlanksRangeBegin = TallyAtom("NumBlanksRangeBegin");
inline constexpr uint32_t ATOM_NumBlanksRangeEnd = TallyAtom("NumBlanksRangeEnd");
inline constexpr uint32_t ATOM_BlanksAt = TallyAtom("BlanksAt");
inline constexpr uint32_t ATOM_Step = TallyAtom("Step");
inline constexpr uint32_t ATOM_NumberRangeBegin = TallyAtom("NumberRangeBegin");
inline constexpr uint32_t ATOM_NumberRangeEnd = TallyAtom("NumberRangeEnd");
inline constexpr uint32_t ATOM_StartMultiple = TallyAtom("StartMultiple");
inline constexpr uint32_t ATOM_LetterRangeBegin = TallyAtom("LetterRangeBegin");
inline constexpr uint32_t ATOM_LetterRangeEnd = TallyAtom("LetterRangeEnd");
// The bare word; tsList among the content lists is a different key.
inline constexpr uint32_t ATOM_List = TallyAtom("List");
inline constexpr uint32_t ATOM_ItemRangeBegin = TallyAtom("ItemRangeBegin");
inline constexpr uint32_t ATOM_ItemRangeEnd = TallyAtom("ItemRangeEnd");
inline constexpr uint32_t ATOM_tsGenFromList = TallyAtom("tsGenFromList");
inline constexpr uint32_t ATOM_NeedsImage = TallyAtom("NeedsImage");
inline constexpr uint32_t ATOM_BaseAttrID = TallyAtom("BaseAttrID");
inline constexpr uint32_t ATOM_TargetListID = TallyAtom("TargetListID");
inline constexpr uint32_t ATOM_tsListID = TallyAtom("tsListID");
inline constexpr uint32_t ATOM_tsCorAnsAttrID = TallyAtom("tsCorAnsAttrID");
inline constexpr uint32_t ATOM_tsDistracterAttrID = TallyAtom("tsDistracterAttrID");

// Curriculum: product packs and lesson packets
inline constexpr uint32_t ATOM_MasteryPercentage = TallyAtom("MasteryPercentage");
inline constexpr uint32_t ATOM_ProductName = TallyAtom("ProductName");
inline constexpr uint32_t ATOM_PackNumber = TallyAtom("PackNumber");
inline constexpr uint32_t ATOM_OrderedLessonPackets = TallyAtom("OrderedLessonPackets");
inline constexpr uint32_t ATOM_tsLessonPacket = TallyAtom("tsLessonPacket");
inline constexpr uint32_t ATOM_LessonPacketNumber = TallyAtom("LessonPacketNumber");
inline constexpr uint32_t ATOM_Description = TallyAtom("Description");
// DisplayName, tsDisplayName, tsLPDisplayName and LessonDisplayName are four keys with four ids.
inline constexpr uint32_t ATOM_DisplayName = TallyAtom("DisplayName");
inline constexpr uint32_t ATOM_tsLPDisplayName = TallyAtom("tsLPDisplayName");
inline constexpr uint32_t ATOM_LessonPacketType = TallyAtom("LessonPacketType");
inline constexpr uint32_t ATOM_tsPacketInfo = TallyAtom("tsPacketInfo");
inline constexpr uint32_t ATOM_tslsLesson = TallyAtom("tslsLesson");
inline constexpr uint32_t ATOM_tsDisplayName = TallyAtom("tsDisplayName");
inline constexpr uint32_t ATOM_lsActivityID = TallyAtom("lsActivityID");

// Curriculum: lessons
inline constexpr uint32_t ATOM_Practice_in_Order = TallyAtom("Practice in Order");
// The text has parentheses and a space that a C++ name can't hold. They are part of the hash, so
// text handed in at run time must have them too.
inline constexpr uint32_t ATOM_Practice_Unordered = TallyAtom("Practice (Unordered)");
inline constexpr uint32_t ATOM_Review = TallyAtom("Review");
inline constexpr uint32_t ATOM_Assessment = TallyAtom("Assessment");
inline constexpr uint32_t ATOM_Exposure = TallyAtom("Exposure");
inline constexpr uint32_t ATOM_LessonName = TallyAtom("LessonName");
inline constexpr uint32_t ATOM_LessonDisplayName = TallyAtom("LessonDisplayName");
// The prefix is part of the text: lsLessonID here and LessonID among the records below are looked
// up separately.
inline constexpr uint32_t ATOM_lsLessonID = TallyAtom("lsLessonID");
inline constexpr uint32_t ATOM_LessonType = TallyAtom("LessonType");
inline constexpr uint32_t ATOM_SkipIfMastered = TallyAtom("SkipIfMastered");
inline constexpr uint32_t ATOM_DefaultActivityID = TallyAtom("DefaultActivityID");
inline constexpr uint32_t ATOM_MasteredSubLevelFrequency = TallyAtom("MasteredSubLevelFrequency");
inline constexpr uint32_t ATOM_MinQuestionsPerRound = TallyAtom("MinQuestionsPerRound");
inline constexpr uint32_t ATOM_tsLessonGameType = TallyAtom("tsLessonGameType");
inline constexpr uint32_t ATOM_tslsSkillInfo = TallyAtom("tslsSkillInfo");

// Curriculum: skills
inline constexpr uint32_t ATOM_Subject = TallyAtom("Subject");
inline constexpr uint32_t ATOM_Topic = TallyAtom("Topic");
inline constexpr uint32_t ATOM_SubTopic = TallyAtom("SubTopic");
inline constexpr uint32_t ATOM_Skill = TallyAtom("Skill");
inline constexpr uint32_t ATOM_tsSkillLevels = TallyAtom("tsSkillLevels");
// Element k of this array holds the sublevel number to which element k of SubLevelID, ItemCount
// and MinSubLevelQuestions belongs. RKSkillLevel searches it first and uses the index for the
// others.
inline constexpr uint32_t ATOM_SubLevel = TallyAtom("SubLevel");
inline constexpr uint32_t ATOM_StartSubLevel = TallyAtom("StartSubLevel");
inline constexpr uint32_t ATOM_EndSubLevel = TallyAtom("EndSubLevel");
inline constexpr uint32_t ATOM_SubjectID = TallyAtom("SubjectID");
inline constexpr uint32_t ATOM_TopicID = TallyAtom("TopicID");
inline constexpr uint32_t ATOM_SubTopicID = TallyAtom("SubTopicID");
inline constexpr uint32_t ATOM_LevelID = TallyAtom("LevelID");

// Records and logs
inline constexpr uint32_t ATOM_LastDate = TallyAtom("LastDate");
inline constexpr uint32_t ATOM_Complete = TallyAtom("Complete");
inline constexpr uint32_t ATOM_CumulativePct = TallyAtom("CumulativePct");
inline constexpr uint32_t ATOM_LessonID = TallyAtom("LessonID");
inline constexpr uint32_t ATOM_ProductPack = TallyAtom("ProductPack");
// LessonPacket, tsLessonPacket and LessonPacketNumber are separate keys, as are ProductPack and
// PackNumber.
inline constexpr uint32_t ATOM_LessonPacket = TallyAtom("LessonPacket");
inline constexpr uint32_t ATOM_Lesson = TallyAtom("Lesson");
inline constexpr uint32_t ATOM_Stats = TallyAtom("Stats");
// The RK_RESULT bits lay out a round's Results word: 10 attempts, completed and passed at 85
// percent, give 0xA000 + 0x800 + 0x400 + 0x55 = 0xAC55.
inline constexpr uint32_t ATOM_Results = TallyAtom("Results");
inline constexpr uint32_t ATOM_LookBackDate = TallyAtom("LookBackDate");
// In a day row of a level's Performance, this array holds the id of the sublevel of each right
// answer, repeats included. Failure and QuestionAttempt are filled the same way by AppendToday.
inline constexpr uint32_t ATOM_Success = TallyAtom("Success");
inline constexpr uint32_t ATOM_Failure = TallyAtom("Failure");
inline constexpr uint32_t ATOM_QuestionAttempt = TallyAtom("QuestionAttempt");
inline constexpr uint32_t ATOM_CurrentIndex = TallyAtom("CurrentIndex");
// Holds a nested record with the day rows. RKSkillLevel creates it empty when a level's row lacks
// it and fetches it anew for each use.
inline constexpr uint32_t ATOM_Performance = TallyAtom("Performance");
inline constexpr uint32_t ATOM_Date = TallyAtom("Date");

// User table
inline constexpr uint32_t ATOM_USER_NAME = TallyAtom("USER_NAME");
// Upper case and underscore belong to the hashed text; "DataName" would be another id.
inline constexpr uint32_t ATOM_DATA_NAME = TallyAtom("DATA_NAME");

// Container and field names that the library names by text outside the table
// above
inline constexpr uint32_t ATOM_tsContentItem = TallyAtom("tsContentItem");
// Differs from tsList and from CIListID above, so the three can't be swapped.
inline constexpr uint32_t ATOM_tsCIList = TallyAtom("tsCIList");
// Also the opening of tsPromptItem and tsPromptItemPart. Since ids are compared whole, a lookup of
// this key does not match those longer ones.
inline constexpr uint32_t ATOM_tsPrompt = TallyAtom("tsPrompt");
