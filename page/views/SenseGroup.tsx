import Avatar from '@mui/material/Avatar';
import List from '@mui/material/List';
import ListItem from '@mui/material/ListItem';
import ListItemAvatar from '@mui/material/ListItemAvatar';
import ListItemText from '@mui/material/ListItemText';
import type { SenseGroup as Group } from '../data/entry';
import { SenseItem } from './SenseItem';

/** One numbered group of senses; `index` is its place in the block, counted from 0. */
export function SenseGroup({ index, senses }: { index: number; senses: Group }) {
  return (
    <ListItem>
      <ListItemAvatar>
        <Avatar>{index + 1}</Avatar>
      </ListItemAvatar>
      <ListItemText
        primary={
          <List disablePadding>
            {senses.map((sense, i) => (
              <SenseItem key={i} sense={sense} />
            ))}
          </List>
        }
        slotProps={{ primary: { component: 'div' } }}
      />
    </ListItem>
  );
}
