/* One-instruction loop: JMP targets its own label, a relative distance of 0. */
start	JMP	start
