// Under node there is no page: a save's file stays where it was written.
Module.page = {deliver: () => 0};
