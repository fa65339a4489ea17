#include "shell/unit1.h"

TForm1* Form1 = nullptr;
std::int32_t A = 0;

const TClassInfo TForm1::Published{
    "TForm1",
    {PublishedField("Button1", &TForm1::Button1), PublishedField("ListBox1", &TForm1::ListBox1)},
    {PublishedMethod("Button1Click", &TForm1::Button1Click)},
};
