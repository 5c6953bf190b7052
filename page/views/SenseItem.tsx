import Box from '@mui/material/Box';
import List from '@mui/material/List';
import ListItem from '@mui/material/ListItem';
import ListItemText from '@mui/material/ListItemText';
import type { Sense, SubSense } from '../data/entry';

function Examples({ examples }: { examples: Sense['examples'] }) {
  return (
    <List disablePadding sx={{ display: 'block' }}>
      {examples?.map((example, i) => (
        <ListItem key={i} sx={{ py: 0.25 }}>
          {example}
        </ListItem>
      ))}
    </List>
  );
}

function SubSenseItem({ sub }: { sub: SubSense }) {
  const label = sub.type !== undefined ? `[${sub.type}]` : '';
  return (
    <ListItem sx={{ py: 0.25, alignItems: 'flex-start' }}>
      <Box sx={{ display: 'block', minWidth: '20%' }}>
        <b>{`${label} ${sub.explain}`}</b>
      </Box>
      <Examples examples={sub.examples} />
    </ListItem>
  );
}

/** One sense: its definition, then its examples and its sub-senses in the grey secondary text. */
export function SenseItem({ sense }: { sense: Sense }) {
  return (
    <ListItem>
      <ListItemText
        primary={
          <>
            {sense.type !== undefined && <b>{`[${sense.type}] `}</b>}
            {sense.explain}
          </>
        }
        secondary={
          <>
            <Examples examples={sense.examples} />
            <List disablePadding sx={{ display: 'block' }}>
              {sense.subcontent?.map((sub, i) => (
                <SubSenseItem key={i} sub={sub} />
              ))}
            </List>
          </>
        }
        slotProps={{ secondary: { component: 'div' } }}
      />
    </ListItem>
  );
}
