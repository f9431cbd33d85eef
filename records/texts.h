// texts.h: every text of the records windows that the player reads, in UTF-8, beside those of
// the window descriptions (scores.ui, dialog.ui). The default table's name "Пусто" is file
// content and stays with the store, in Windows-1251 (records/store.cpp).
#pragma once

namespace records {

// The captions of Level for the table levels 0, 1 and 2.
inline constexpr const char* EasyCaption = "Легко";
inline constexpr const char* NormalCaption = "Средне";
inline constexpr const char* HardCaption = "Сложно";

// The question of "Очистить таблицу рекордов".
inline constexpr const char* ClearQuestion = "Вы действительно хотите очистить таблицу рекордов?";

// The warning of a failed save: %1 the level's caption, %2 one of the reasons below.
inline constexpr const char* NotSavedWarning = "Таблица рекордов «%1» не сохранена: %2.";
inline constexpr const char* NoSpaceReason = "на диске нет места";
inline constexpr const char* NotPermittedReason = "нет права записи";
inline constexpr const char* TooLargeReason = "файл превысил допустимый размер";
inline constexpr const char* OldTableUnreadableReason = "прежнюю таблицу не удалось прочитать";
inline constexpr const char* LockedReason = "таблицу держит другая программа";
inline constexpr const char* LockFailedReason = "таблицу не удалось заблокировать";
inline constexpr const char* MayHoldNewReason = "запись прервалась, и в файле может оказаться новая таблица";
inline constexpr const char* WriteErrorReason = "ошибка записи";

}  // namespace records
