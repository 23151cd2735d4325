// Placeholder so that the folder's object library is never empty; removed
// when the folder gets its first source.
