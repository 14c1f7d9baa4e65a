// The wide-character Win32 functions the engine calls, bound once at
// start-up: from the system on the NT family, from the Unicode layer on 9x.
#pragma once
#include <windows.h>

// Keeps the addresses of wide-character functions in one global table. Each pointer takes its type
// by decltype from the system header, so a call through the table is checked like a direct one.
// R0InitMultiByte has to succeed before a call goes through g_R0Wide, because the pointers start
// out null.
struct R0WideFunctions {
  decltype(&::RegisterClassExW) RegisterClassExW;
  decltype(&::SendMessageW) SendMessageW;
  decltype(&::CreateWindowExW) CreateWindowExW;
  decltype(&::CallWindowProcW) CallWindowProcW;
  decltype(&::SetWindowLongW) SetWindowLongW;
  decltype(&::GetWindowLongW) GetWindowLongW;
  decltype(&::CreateFontW) CreateFontW;
  decltype(&::GetTextExtentPoint32W) GetTextExtentPoint32W;
  decltype(&::DrawTextW) DrawTextW;
  decltype(&::CreateFileW) CreateFileW;
  decltype(&::DeleteFileW) DeleteFileW;
  decltype(&::MoveFileW) MoveFileW;
  decltype(&::GetFullPathNameW) GetFullPathNameW;
  decltype(&::FindFirstFileW) FindFirstFileW;
  decltype(&::CreateDirectoryW) CreateDirectoryW;
  decltype(&::RemoveDirectoryW) RemoveDirectoryW;
  decltype(&::GetPrivateProfileStringW) GetPrivateProfileStringW;
  decltype(&::WritePrivateProfileStringW) WritePrivateProfileStringW;
  decltype(&::MessageBoxW) MessageBoxW;
  decltype(&::MultiByteToWideChar) MultiByteToWideChar;
  decltype(&::WideCharToMultiByte) WideCharToMultiByte;
  decltype(&::CompareStringW) CompareStringW;
  decltype(&::CharUpperBuffW) CharUpperBuffW;
  decltype(&::CharUpperW) CharUpperW;
  decltype(&::CharLowerW) CharLowerW;
  // Stays 0 until a binding succeeds; on the layer path it depends on the conversion, comparison
  // and case functions.
  int bound;
};

extern R0WideFunctions g_R0Wide;

bool R0InitMultiByte();
