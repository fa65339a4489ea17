#include "fixture.h"

#include "platform/FormStream.h"
#include "platform/Resources.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds streams by hand, so that each case shows its one fault.
struct StreamBuilder {
  Bytes out{'T', 'P', 'F', '0'};

  StreamBuilder& Raw(std::initializer_list<int> bytes) {
    for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
    return *this;
  }
  StreamBuilder& Short(const std::string& s) {
    out.push_back(static_cast<std::uint8_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
    return *this;
  }
  StreamBuilder& Object(const std::string& cls, const std::string& name) { return Short(cls).Short(name); }
  StreamBuilder& Int(const std::string& prop, int v) {
    Short(prop).Raw({4});
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<unsigned>(v) >> (8 * i)));
    return *this;
  }
  // An integer in the smallest form the stream has for it: Int8 or Int16.
  StreamBuilder& Int8(const std::string& prop, int v) { return Short(prop).Raw({2, v & 0xff}); }
  StreamBuilder& Int16(const std::string& prop, int v) { return Short(prop).Raw({3, v & 0xff, (v >> 8) & 0xff}); }
  StreamBuilder& Str(const std::string& prop, const std::string& v) { return Short(prop).Raw({6}).Short(v); }
  StreamBuilder& Ident(const std::string& prop, const std::string& v) { return Short(prop).Raw({7}).Short(v); }
  StreamBuilder& End() { return Raw({0}); }
  // A child component with no properties and no children of its own.
  StreamBuilder& Leaf(const std::string& cls, const std::string& name) { return Object(cls, name).End().End(); }
  // The root's list of children ends, and so does the stream.
  Bytes Done() { return End().out; }
  // The main window with no properties, its children still to come.
  static StreamBuilder Form1() { return std::move(StreamBuilder().Object("TForm1", "Form1").End()); }
  // A complete, valid window with both published fields.
  static StreamBuilder Valid() {
    StreamBuilder b;
    b.Object("TForm1", "Form1").Str("Caption", "Form1").End();
    b.Object("TListBox", "ListBox1").Int("Left", 1).End().End();
    b.Object("TButton", "Button1").Ident("OnClick", "Button1Click").End().End();
    return b.End();
  }
};

std::string ReadError(const Bytes& data) {
  TForm1 form(nullptr);
  try {
    ReadFormStream(form, TForm1::Published, data, "TEST");
  } catch (const EReadError& e) {
    return e.what();
  }
  return "";
}

TEST(FormStream, StoredDescriptionMatchesTheWindowTable) {
  std::unique_ptr<TForm1> form(new TForm1(nullptr));
  form->LoadFromResource(TForm1::Published);

  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->Caption(), "Form1");
  EXPECT_EQ((Bounds{form->Left(), form->Top(), form->ClientWidth(), form->ClientHeight()}), Shipped("Form1"));
  EXPECT_EQ(form->PlatformVersion(), "0.9.30");

  ASSERT_NE(form->ListBox1, nullptr);
  EXPECT_EQ(form->ListBox1->Name(), "ListBox1");
  EXPECT_EQ(form->ListBox1->Parent(), form.get());
  EXPECT_EQ(form->ListBox1->Owner(), form.get());
  EXPECT_EQ(Stored(*form->ListBox1), Shipped("ListBox1"));
  EXPECT_EQ((std::vector<int>{form->ListBox1->ItemHeight(), form->ListBox1->TabOrder()}), (std::vector<int>{0, 0}));
  EXPECT_EQ(form->ListBox1->Items->Count(), 0);

  ASSERT_NE(form->Button1, nullptr);
  EXPECT_EQ(form->Button1->Parent(), form.get());
  EXPECT_EQ(form->Button1->Caption(), "Распознать");
  EXPECT_EQ(Stored(*form->Button1), Shipped("Button1"));
  EXPECT_EQ(form->Button1->TabOrder(), 1);
  EXPECT_EQ(form->Controls(), (std::vector<TControl*>{form->ListBox1, form->Button1}));
  EXPECT_TRUE(static_cast<bool>(form->Button1->OnClick));
}

using FormStreamHandlers = ScriptedTest;

TEST_F(FormStreamHandlers, OnClickIsBoundToTheFormsPublishedMethod) {
  std::unique_ptr<TForm1> form(new TForm1(nullptr));
  ReadFormStream(*form, TForm1::Published, StreamBuilder::Valid().out, "TEST");
  Form1 = form.get();
  scripted::QueueAnswer(mrYes);
  scripted::QueueAnswer(mrNo);
  form->Button1->Click();
  ASSERT_EQ(form->ListBox1->Items->Count(), 1);
  EXPECT_EQ((*form->ListBox1->Items)[0], "1. Хлопок");
}

// The main window with its Left as an Int8 and its Top as an Int16.
Bytes WithSmallPosition(int left, int top) {
  StreamBuilder b;
  b.Object("TForm1", "Form1").Int8("Left", left).Int16("Top", top).End();
  return b.Leaf("TListBox", "ListBox1").Leaf("TButton", "Button1").Done();
}

TEST(FormStream, SmallIntegersAreSigned) {
  const std::pair<int, int> cases[] = {{-8, -300}, {-1, -1}, {-128, -32768}, {127, 32767}, {0, 0}};
  for (const auto& [left, top] : cases) {
    TForm1 form(nullptr);
    ReadFormStream(form, TForm1::Published, WithSmallPosition(left, top), "TEST");
    EXPECT_EQ((std::pair{form.Left(), form.Top()}), (std::pair{left, top}));
  }
}

TEST(FormStream, EveryTruncationIsAReadErrorNeverACrash) {
  const Bytes whole(FindResourceData("TFORM1").begin(), FindResourceData("TFORM1").end());
  ASSERT_GT(whole.size(), 4u);
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_NE(ReadError(cut), "") << "prefix of " << n << " bytes was accepted";
  }
  EXPECT_EQ(ReadError(whole), "");
}

struct Malformed {
  const char* name;
  Bytes data;
  const char* message;  // a part of the error that tells what and where
};

Bytes WithUtf8Caption(const std::string& caption) {
  StreamBuilder b;
  b.Object("TForm1", "Form1").Short("Caption").Raw({20, static_cast<int>(caption.size()), 0, 0, 0});
  b.out.insert(b.out.end(), caption.begin(), caption.end());
  return b.out;
}

std::vector<Malformed> MalformedCases() {
  StreamBuilder deep;
  deep.Object("TForm1", "Form1").End();
  for (int i = 0; i < 40; ++i) deep.Object("TButton", "B" + std::to_string(i)).End();
  return {
      {"NoSignature", {'T', 'P', 'F', '1', 0}, "signature \"TPF0\" is missing at offset 0"},
      {"Empty", {}, "signature"},
      {"StringPastTheEnd", StreamBuilder().Raw({40}).Raw({'T', 'F'}).out, "stream ends inside class name at offset 5"},
      {"LongStringPastTheEnd",
       [] {
         StreamBuilder b;
         b.Object("TForm1", "Form1").Short("Caption").Raw({20, 0xff, 0xff, 0xff, 0x7f, 'x'});
         return b.out;
       }(),
       "stream ends inside a string value"},
      {"InvalidUtf8", WithUtf8Caption("\xd0\x28"), "not valid UTF-8"},
      {"UnknownValueType", StreamBuilder().Object("TForm1", "Form1").Short("Left").Raw({99}).out,
       "unsupported value type 99 at offset 22"},
      {"UnknownProperty", StreamBuilder().Object("TForm1", "Form1").Int("Colour", 1).End().End().out,
       "property Form1.Colour at offset 24: unknown property 'Colour'"},
      {"WrongValueType", StreamBuilder().Object("TForm1", "Form1").Str("Left", "x").End().End().out,
       "property Form1.Left at offset 22: an integer was expected"},
      {"NegativeWidth", StreamBuilder().Object("TForm1", "Form1").Int("Width", -5).End().End().out,
       "property Form1.Width at offset 23: a control's width and height must not be negative"},
      {"NegativeInt8Width", StreamBuilder().Object("TForm1", "Form1").Int8("Width", -5).End().End().out,
       "property Form1.Width at offset 23: a control's width and height must not be negative"},
      {"NegativeInt16Height", StreamBuilder().Object("TForm1", "Form1").Int16("Height", -300).End().End().out,
       "property Form1.Height at offset 24: a control's width and height must not be negative"},
      {"NegativeInt8ItemHeight",
       StreamBuilder::Form1()
           .Leaf("TButton", "Button1")
           .Object("TListBox", "ListBox1")
           .Int8("ItemHeight", -1)
           .End()
           .End()
           .Done(),
       "property ListBox1.ItemHeight at offset 65: an item height must not be negative"},
      {"ControlHoldsComponents",
       StreamBuilder::Form1()
           .Object("TButton", "Button1")
           .End()
           .Leaf("TButton", "Inner")
           .End()
           .Leaf("TListBox", "ListBox1")
           .Done(),
       "Button1 (TButton) at offset 18: a TButton holds no components"},
      {"WrongRootClass", StreamBuilder().Object("TForm2", "Form1").End().End().out, "not TForm1"},
      {"UnknownClass", StreamBuilder::Form1().Leaf("TMemo", "Button1").Done(),
       "Button1 (TMemo) at offset 18: unknown class TMemo"},
      {"NoPublishedField", StreamBuilder::Form1().Leaf("TButton", "Button2").Done(),
       "TForm1 has no published field Button2"},
      {"FieldOfOtherClass", StreamBuilder::Form1().Leaf("TButton", "ListBox1").Done(),
       "field ListBox1 is not of class TButton"},
      {"NoPublishedMethod",
       StreamBuilder::Form1()
           .Object("TButton", "Button1")
           .Ident("OnClick", "Button2Click")
           .End()
           .End()
           .Leaf("TListBox", "ListBox1")
           .Done(),
       "TForm1 has no published method 'Button2Click'"},
      {"MissingComponent", StreamBuilder::Form1().Leaf("TButton", "Button1").Done(),
       "no component for the field ListBox1"},
      {"DuplicateComponent", StreamBuilder::Form1().Leaf("TButton", "Button1").Leaf("TButton", "Button1").Done(),
       "a component named Button1 already exists"},
      {"TrailingBytes",
       [] {
         Bytes b = StreamBuilder::Valid().out;
         b.push_back(7);
         return b;
       }(),
       "unexpected data after the root component"},
      {"NestedTooDeeply", deep.out, "nested too deeply"},
      {"BadIdentifier", StreamBuilder().Object("TForm1", "Form 1").End().End().out,
       "invalid component name at offset 11"},
  };
}

void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }

class MalformedStreams : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedStreams, GiveAReadErrorThatSaysWhatAndWhere) {
  const std::string error = ReadError(GetParam().data);
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << "error was: " << error;
  EXPECT_EQ(error.rfind("TEST: ", 0), 0u) << "error does not name the stream: " << error;
}

INSTANTIATE_TEST_SUITE_P(FormStream, MalformedStreams, ::testing::ValuesIn(MalformedCases()),
                         [](const auto& p) { return std::string(p.param.name); });

using FormStreamResources = ScriptedTest;

TEST_F(FormStreamResources, MissingResourceIsNamed) {
  scripted::SetResource("TFORM1", {});
  TForm1 form(nullptr);
  try {
    form.LoadFromResource(TForm1::Published);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_NE(std::string(e.what()).find("TFORM1 not found"), std::string::npos) << e.what();
  }
}

}  // namespace
