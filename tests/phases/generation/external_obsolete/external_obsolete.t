typedef int MOLVEN_TYPE_HANDLE;
