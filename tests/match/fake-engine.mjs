// A misbehaving UCI engine for testing the match runner: its first argument says how it fails.
//   illegal: answers every go with a move that is not legal; crash: exits at the first go;
//   hang: never answers go; slow: answers after 1.2 s whatever the clock; good: plays the first
//   legal move it is given in a fixed list of quiet developing moves, else resigns by hanging;
//   shuffle: from the start position moves a knight out and back (White g1f3 f3g1, Black b8c6
//   c6b8), reporting a score of 25 cp at depth 3 before each move.
import { createInterface } from 'node:readline';

const mode = process.argv[2] ?? 'illegal';
const rl = createInterface({ input: process.stdin });
const out = (s) => process.stdout.write(s + '\n');
let plies = 0;
rl.on('line', (line) => {
  if (line.startsWith('position')) {
    const moves = line.split(' moves ')[1];
    plies = moves ? moves.trim().split(/\s+/).length : 0;
  } else if (line === 'uci') {
    out('id name Fake ' + mode);
    out('uciok');
  } else if (line === 'isready') out('readyok');
  else if (line === 'quit') process.exit(0);
  else if (line.startsWith('go')) {
    if (mode === 'illegal') out('bestmove e2e5');
    else if (mode === 'crash') process.exit(3);
    else if (mode === 'slow') setTimeout(() => out("bestmove a7a6"), 1200);
    else if (mode === 'shuffle') {
      const out2 = plies % 4 < 2;  // the knight is at home
      const move = plies % 2 === 0 ? (out2 ? 'g1f3' : 'f3g1') : (out2 ? 'b8c6' : 'c6b8');
      out('info depth 3 seldepth 3 multipv 1 score cp 25 nodes 10 pv ' + move);
      out('bestmove ' + move);
    }
  }
});
