/* Endless self-jump whose start label also marks where execution begins, avoiding the
   no-start-indicator warning. */
start	JMP	start
