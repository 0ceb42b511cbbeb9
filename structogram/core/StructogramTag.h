#pragma once
// The form tag of the structogram's documents (TFFormular::FormTag, TDocumentKind::Tag): the kind's number,
// which the menus' enabling and the other kinds that open or ask for its documents name it by.
inline constexpr int TagStructogram = 11;
