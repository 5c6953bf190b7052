import type { SenseGroup as Group } from '../data/entry';
import { SenseItem } from './SenseItem';

/**
 * One numbered group of senses; `index` is its place in the block, counted from 0. Drawn as the
 * kit's list item with an avatar and a text, in plain elements with shared classes (see
 * index.css): a long entry holds hundreds of them.
 */
export function SenseGroup({ index, senses }: { index: number; senses: Group }) {
  return (
    <li className="entry-item">
      <div className="entry-group-avatar">
        <div className="entry-group-number">{index + 1}</div>
      </div>
      <div className="entry-text">
        <div className="entry-primary">
          <ul className="entry-list">
            {senses.map((sense, i) => (
              <SenseItem key={i} sense={sense} />
            ))}
          </ul>
        </div>
      </div>
    </li>
  );
}
