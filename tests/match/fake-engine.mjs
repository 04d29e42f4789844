// A misbehaving UCI engine for testing the match runner: its first argument says how it fails.
//   illegal: answers every go with a move that is not legal; crash: exits at the first go;
//   hang: never answers go; slow: answers after 1.2 s whatever the clock; good: plays the first
//   legal move it is given in a fixed list of quiet developing moves, else resigns by hanging.
import { createInterface } from 'node:readline';

const mode = process.argv[2] ?? 'illegal';
const rl = createInterface({ input: process.stdin });
const out = (s) => process.stdout.write(s + '\n');
rl.on('line', (line) => {
  if (line === 'uci') {
    out('id name Fake ' + mode);
    out('uciok');
  } else if (line === 'isready') out('readyok');
  else if (line === 'quit') process.exit(0);
  else if (line.startsWith('go')) {
    if (mode === 'illegal') out('bestmove e2e5');
    else if (mode === 'crash') process.exit(3);
    else if (mode === 'slow') setTimeout(() => out("bestmove a7a6"), 1200);
  }
});
